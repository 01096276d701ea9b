#pragma once
#include <string>
#include <vector>

/// One leaf part of a message as Python's standard email package reads it (tests/support/mime_parts.py):
/// a reader independent of the vmime that builds the mails.
struct MimePart
{
    std::string contentType; ///< "text/html", ...
    std::string charset;     ///< as declared; empty when none is
    std::string transferEncoding;
    std::string filename;    ///< UTF-8; empty for a body
    bool attachment = false;
    std::string bytes;       ///< the part's content, transfer encoding undone
    std::string text;        ///< text parts: the bytes read in the declared charset (us-ascii when none), UTF-8
    bool textClean = false;  ///< the charset read every byte
    std::vector<std::string> defects;
};

struct MimeMessage
{
    std::string messageId;
    std::string subject;
    std::string from;
    std::vector<std::string> to;
    std::vector<std::string> defects; ///< what the parser found wrong with the message's structure
    std::vector<MimePart> parts;      ///< the leaf parts in their order
};

/// Parses the message with the email package; throws std::runtime_error when the helper fails.
MimeMessage ParseWithEmailPackage(const std::string& raw);
