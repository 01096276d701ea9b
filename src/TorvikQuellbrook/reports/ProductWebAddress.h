#pragma once

/// The product's web address (host form, no scheme): it ends the software-name line of the CSV
/// and HTML reports and the product line at the top of every PDF page.
inline constexpr const char* ProductWebAddress = "www.torvikquellbrook.example";
