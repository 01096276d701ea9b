// The report layout of the PDF writer, judged by real readers (qpdf, pdftotext, pdfinfo) and,
// where the layout fixes them, by the operators of the inflated page contents.
#include "PdfTestTools.h"

#include "core/reports/ProductInfo.h"
#include "core/reports/CPelvanePdfParser.h"

#include <algorithm>
#include <regex>
#include <thread>

using namespace pdftest;

namespace
{
enum class Title
{
    Plain,      // WriteTitleBlock
    WithPeriod, // WriteTitleBlockWithPeriod
    Action,     // WriteActionTitleBlock
};

// One title block to write. Only the test that counts rows per page reads nFirstPageRows; the
// others leave it at 0.
struct TitleCase
{
    Title kind;
    const char* reportName;
    bool bWarning;
    int nFirstPageRows; // one-line rows on page 1 below that title block and a one-line header
};

const char* const kGeneratedOn = "03/14/2024,09:26:53";
const char* const kDomain = "EXAMPLE";
const char* const kAccountType = "USER ONLY";
const char* const kPeriod = "Last 30 Days";
const char* const kTotal = "42";
const char* const kWarning = "Unavailable Domain Controllers : DC2";

wxString Utf8(const char* p)
{
    return wxString::FromUTF8(p);
}

// The "ü" is in WinAnsi, so this value needs no embedded face.
const wxString kUnits = Utf8("OU=Sales;OU=Zürich");

// The action title block takes neither the units nor the warning, so bWarning has no effect for
// that kind and must stay false where a test expects a warning from it.
void WriteTitle(CPelvanePdfParser& pdf, const TitleCase& c)
{
    const wxString warning = c.bWarning ? kWarning : "";
    switch (c.kind)
    {
    case Title::Plain:
        pdf.WriteTitleBlock(Utf8(c.reportName), kGeneratedOn, kDomain, kUnits, kTotal, kAccountType, warning);
        break;
    case Title::WithPeriod:
        pdf.WriteTitleBlockWithPeriod(Utf8(c.reportName), kGeneratedOn, kDomain, kUnits, kPeriod, kTotal, kAccountType,
                                      warning);
        break;
    case Title::Action:
        pdf.WriteActionTitleBlock(Utf8(c.reportName), kGeneratedOn, kDomain, kPeriod, kTotal, kAccountType);
        break;
    }
}

std::vector<wxString> Wx(const std::vector<std::string>& texts)
{
    std::vector<wxString> out;
    for (const std::string& t : texts)
        out.push_back(wxString::FromUTF8(t));
    return out;
}

// Padding to four digits keeps the identifiers at one length, so none is the start of another up
// to row 9999.
std::string RowId(int i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "row%04d", i);
    return buf;
}

// Rows of short cells, one line each; the first cell names the row.
std::vector<std::string> ShortRow(int i, int nColumns)
{
    std::vector<std::string> cells{RowId(i)};
    for (int j = 1; j < nColumns; ++j)
        cells.push_back("c" + std::to_string(j));
    return cells;
}

class PdfLayout : public ScratchFolder
{
protected:
    // The checks here do not stop the function, so a path is returned even if writing failed, and
    // the caller's first reader then reports it. The parser is gone when the path is returned.
    // Threads that write at the same time must pass different names.
    std::string Write(const TitleCase& c, const std::vector<std::string>& titles,
                      const std::vector<std::vector<std::string>>& rows, const std::string& name = "report.pdf")
    {
        const std::string path = PathOf(name);
        CPelvanePdfParser pdf;
        EXPECT_TRUE(pdf.BeginDocument(path));
        WriteTitle(pdf, c);
        pdf.WriteTableHeader(Wx(titles));
        for (const auto& row : rows)
            pdf.WriteTableRow(Wx(row));
        EXPECT_TRUE(pdf.EndDocument());
        return path;
    }
};

// The texts must appear in this order; each pattern is a regex on one line of the text.
::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& patterns)
{
    // Offset just past the previous match; the next search starts there.
    size_t at = 0;
    for (const std::string& p : patterns)
    {
        std::smatch m;
        // A named copy is needed because the match keeps iterators into the string it searched.
        const std::string rest = text.substr(at);
        if (!std::regex_search(rest, m, std::regex(p)))
            return ::testing::AssertionFailure() << "\"" << p << "\" not found (in order) in:\n" << text;
        // Moving past the whole match stops two patterns from being satisfied by the same piece of
        // text.
        at += static_cast<size_t>(m.position(0) + m.length(0));
    }
    return ::testing::AssertionSuccess();
}

// The word boundaries keep "Page - 1" from being found in "Page - 12". The word goes into the
// regex as it is, so it must hold no special characters.
bool Contains(const std::string& text, const std::string& word)
{
    return std::regex_search(text, std::regex("\\b" + word + "\\b"));
}

// Wrapping can drop or move blanks, so wrapped text is compared without them.
std::string Strip(std::string s)
{
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}
} // namespace

TEST_F(PdfLayout, TitleBlockHeaderAndPageTextReadBackForEveryTitleBlock)
{
    const TitleCase cases[] = {
        {Title::Plain, "Never Logged On Accounts Report", false, 0},
        {Title::Plain, "Never Logged On Accounts Report", true, 0},
        {Title::WithPeriod, "Real Last Logon Report", false, 0},
        {Title::WithPeriod, "Real Last Logon Report", true, 0},
        {Title::Action, "All Action Report", false, 0},
        {Title::Action, "SET PASSWORD report", false, 0},
        {Title::Action, "Password was reset by TORVIK Quellbrook", false, 0},
        {Title::Action, "Inactive account was disabled by Torvik Quellbrook", false, 0},
    };
    const std::string product = std::string("Torvik Quellbrook : ") + PRODUCT_WEB_ADDRESS.ToStdString();
    for (const TitleCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.reportName) + (c.bWarning ? " with warning" : ""));
        // A report without rows still has its title block, header and page text.
        const std::string path = Write(c, {"SAM Account Name", "Type"}, {});
        ASSERT_TRUE(QpdfAccepts(path));
        EXPECT_EQ(PageCount(path), 1);
        const std::string text = ReadText(path);

        const bool bAction = c.kind == Title::Action;
        // The writer goes by the report name: the account type is passed to these reports as well,
        // but their block leaves it out.
        const bool bSetPassword = std::string(c.reportName) == "SET PASSWORD report" ||
                                  std::string(c.reportName) == "Password was reset by TORVIK Quellbrook";
        // The product line comes first because it stands at the top of the page, although the page
        // content draws it last.
        std::vector<std::string> lines{product, c.reportName, std::string("Generated on: +") + kGeneratedOn,
                                       std::string("Domain Name: +") + kDomain};
        if (!bAction)
            lines.push_back("Selected OUs: +OU=Sales;OU=Zürich");
        if (!bSetPassword)
            lines.push_back(std::string("Account Type: +") + kAccountType);
        if (c.kind != Title::Plain)
            lines.push_back(std::string("Period: +") + kPeriod);
        lines.push_back(std::string("Total No. of Accounts: +") + kTotal);
        // The warning has no label, so its line starts with blanks up to the column of the values.
        if (c.bWarning)
            lines.push_back(std::string("\n +") + kWarning);
        lines.insert(lines.end(), {"SAM Account Name +Type", "Page - 1"});
        EXPECT_TRUE(InOrder(text, lines));

        // InOrder only proves that the expected lines are there. These four checks also prove that
        // a line is absent where the block should not have it.
        EXPECT_EQ(text.find(kWarning) != std::string::npos, c.bWarning);
        EXPECT_EQ(text.find("Selected OUs:") != std::string::npos, !bAction);
        EXPECT_EQ(text.find("Account Type:") != std::string::npos, !bSetPassword);
        EXPECT_EQ(text.find("Period:") != std::string::npos, c.kind != Title::Plain);
    }
}

TEST_F(PdfLayout, RowsFillThePagesTheLayoutGives)
{
    // Page 1: the title block's pairs 17 points apart from baseline 724, the header band, and the
    // first row 44 points below where the header began; rows 15 points apart while the baseline
    // is not below 80. Later pages: rows from 712 down to 82, 43 of them.
    const int kLaterPageRows = 43;
    // Each extra pair in the title block lowers the first row by 17 points. The plain block has
    // five pairs and starts its rows at 595, so 35 rows fit, the last at 595 - 34 * 15 = 85. A
    // warning moves the start to 578, which leaves 34 rows. The set password report has four
    // pairs, starts at 612 and gets 36. The last case fills page 1 exactly and must not open a
    // second page.
    const struct
    {
        TitleCase title;
        int nColumns;
        int nRows;
    } cases[] = {
        {{Title::Plain, "Never Logged On Accounts Report", false, 35}, 8, 2000},
        {{Title::Plain, "Never Logged On Accounts Report", true, 34}, 3, 120},
        {{Title::WithPeriod, "Real Last Logon Report", false, 34}, 5, 120},
        {{Title::WithPeriod, "Real Last Logon Report", true, 33}, 5, 120},
        {{Title::Action, "Set Password Report", false, 36}, 4, 80},
        {{Title::Action, "Account Disabled Report", false, 35}, 4, 35},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.title.reportName) + ", " + std::to_string(c.nRows) + " rows");
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < c.nRows; ++i)
            rows.push_back(ShortRow(i, c.nColumns));
        std::vector<std::string> titles;
        for (int j = 0; j < c.nColumns; ++j)
            titles.push_back("Col" + std::to_string(j));
        const std::string path = Write(c.title, titles, rows);
        ASSERT_TRUE(QpdfAccepts(path));

        const int nFirst = c.title.nFirstPageRows;
        // Rows beyond page 1 are divided by 43 and rounded up. 2000 rows with 35 on page 1 leave
        // 1965, which take 46 more pages, 47 in all. 80 rows with 36 on page 1 leave 44, so page 3
        // holds a single row.
        const int nPages = 1 + (std::max(0, c.nRows - nFirst) + kLaterPageRows - 1) / kLaterPageRows;
        EXPECT_EQ(PageCount(path), nPages);

        const std::string page1 = ReadText(path, 1, 1);
        // Row numbers start at 0, so with 35 rows on page 1 its last is row0034 and row0035 opens
        // page 2.
        EXPECT_TRUE(Contains(page1, RowId(nFirst - 1)));
        EXPECT_FALSE(Contains(page1, RowId(nFirst)));
        EXPECT_TRUE(Contains(page1, "Page - 1"));
        if (nPages > 1)
        {
            const std::string page2 = ReadText(path, 2, 2);
            EXPECT_TRUE(Contains(page2, RowId(nFirst)));
            // Page 2 ends 42 rows after its first one, for example at row0077 when it starts at
            // row0035, or at the report's last row if that comes sooner.
            EXPECT_TRUE(Contains(page2, RowId(std::min(c.nRows, nFirst + kLaterPageRows) - 1)));
            EXPECT_FALSE(Contains(page2, RowId(nFirst + kLaterPageRows)));
            EXPECT_FALSE(Contains(page2, "Col0")) << "the header is not repeated";
            const std::string last = ReadText(path, nPages, nPages);
            EXPECT_TRUE(Contains(last, RowId(c.nRows - 1)));
            EXPECT_TRUE(Contains(last, "Page - " + std::to_string(nPages)));
        }
        if (c.nRows == 2000)
        {
            // Every row is there once.
            const std::string all = ReadText(path);
            // The sample takes rows 0, 97, 194 and so on up to 1940. As 97 is no multiple of 43,
            // the sampled rows fall at different heights on their pages.
            for (int i = 0; i < c.nRows; i += 97)
                EXPECT_TRUE(Contains(all, RowId(i))) << RowId(i);
            EXPECT_TRUE(Contains(all, RowId(c.nRows - 1)));
        }
    }
}

TEST_F(PdfLayout, WrappedCellsKeepEveryCharacterInsideTheirColumn)
{
    // The parts between the blanks are wider than one of eight columns, so lines must also break
    // inside a word.
    const std::string dn = "CN=Jürgen Groß,OU=Zürich Straße,OU=Ventes é,DC=example,DC=com";
    std::string longText;
    for (int i = 0; i < 30; ++i)
        longText += "Fläche" + std::to_string(i) + " ";
    std::string longCyrillic;
    for (int i = 0; i < 30; ++i)
        longCyrillic += "Дмитрий" + std::to_string(i) + " ";
    // Every row in these cases needs as many cells as there are titles, because the checks below
    // index the cells by column.
    const struct
    {
        const char* what;
        std::vector<std::string> titles;
        std::vector<std::vector<std::string>> rows;
        bool bFitsColumns; // a column narrower than one character cannot hold it
    } cases[] = {
        {"eight columns of account data",
         {"SAM Account Name", "Distinguished Name", "Type", "Status", "Mail", "Last Logon Time", "Creation Date",
          "Inactive Days"},
         {{"jgross", dn, "user", "Enable", "jurgen.gross@example.com", "03/01/2024,12:00:00", "01/15/2019,08:30:00",
           "13"},
          {"x", "", "computer", "Disable", "", "", "", "0"}},
         true},
        {"a long cell over many lines", {"Name", "Text", "Days"}, {{"a", longText, "1"}}, true},
        // Measured in the embedded face's own widths, which are not Helvetica's.
        {"a long Cyrillic cell under Cyrillic titles", {"Имя", "Текст", "Дни"}, {{"Σοφία", longCyrillic, "1"}}, true},
        // Wide characters waste room at every line end: more lines than the width alone says.
        {"forty narrow columns", std::vector<std::string>(40, "H"),
         {std::vector<std::string>(40, "WWWWW")}, true},
        {"sixty columns narrower than a character", std::vector<std::string>(60, "@@"),
         {std::vector<std::string>(60, "WWW")}, false},
    };
    const TitleCase title{Title::Plain, "Report", false, 0};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = Write(title, c.titles, c.rows);
        ASSERT_TRUE(QpdfAccepts(path));
        ASSERT_EQ(PageCount(path), 1);
        const std::vector<Word> words = ReadWords(path);

        const size_t n = c.titles.size();
        // The division is done in whole points before the cast, as the column edges are: 8 columns
        // give 56, 40 give 11 and 60 give 7.
        const double width = static_cast<double>(452 / n);
        // Below the title block (the header band starts 163 points below the top), above the
        // page number.
        std::vector<Word> table;
        for (const Word& w : words)
            if (w.yMin > 160 && w.yMax < 752)
                table.push_back(w);
        // Top to bottom, then left to right, so that picking out the words of one column yields
        // its title and then its cells, line by line in writing order.
        std::stable_sort(table.begin(), table.end(), [](const Word& a, const Word& b) {
            return a.yMin != b.yMin ? a.yMin < b.yMin : a.xMin < b.xMin;
        });
        // A "W" at 8 points is about 7.6 points wide, more than the 7 points of a column here.
        // Text then runs into the next column and a word's position no longer tells its cell, so
        // only the set of characters is compared, both sides sorted.
        if (!c.bFitsColumns)
        {
            std::string got, expected;
            for (const Word& w : table)
                got += w.text;
            for (size_t j = 0; j < n; ++j)
            {
                expected += c.titles[j];
                for (const auto& row : c.rows)
                    expected += row[j];
            }
            std::sort(got.begin(), got.end());
            expected = Strip(expected);
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(got, expected);
            continue;
        }
        for (size_t j = 0; j < n; ++j)
        {
            // For eight columns, column 2 runs from 192 to 248. The range is half open, so a word
            // that starts on an edge belongs to the column on its right only.
            const double left = 80 + j * width, right = left + width;
            std::string got;
            for (const Word& w : table)
                if (w.xMin >= left && w.xMin < right)
                {
                    got += w.text;
                    // The small allowance covers rounding in the coordinates the reader reports.
                    EXPECT_LE(w.xMax, right + 0.01) << "\"" << w.text << "\" leaves column " << j;
                }
            // Title first, then the cells from the top row down, the order in which the sorted
            // words are joined. Empty cells add nothing.
            std::string expected = c.titles[j];
            for (const auto& row : c.rows)
                expected += row[j];
            EXPECT_EQ(got, Strip(expected)) << "column " << j;
        }
    }
}

TEST_F(PdfLayout, AccentedLatinTextReadsBackAndCharactersNoFontHasBecomeQuestionMarks)
{
    const TitleCase title{Title::Plain, "Rapport é ü ß", false, 0};
    // The rows cover the cases for a cell in turn: WinAnsi only, including "€"; text the embedded
    // face has; text no font has; a mix of both; characters to escape; and an empty cell.
    const std::string path = Write(title, {"Nom", "Ville"},
                                   {{"é ü ß", "Zürich €"}, {"Łódź", "東京 한"}, {"Дмитрий 東京 😀", "a(b)c\\d"}, {"x", ""}});
    ASSERT_TRUE(QpdfAccepts(path));
    const std::string text = ReadText(path, 0, 0, true);
    // In the mixed cell only the two characters without a glyph turn into "?"; the rest of the
    // cell, the emoji included, is kept.
    EXPECT_TRUE(InOrder(text, {"Rapport é ü ß\n", "Nom Ville\n", "é ü ß Zürich €\n", "Łódź \\?\\? \\?\n",
                               "Дмитрий \\?\\? 😀 a\\(b\\)c\\\\d\n"}));

    // WinAnsi text stays in the base fonts as WinAnsi bytes, "(", ")" and "\" escaped; text that
    // the embedded face has is a hex string of glyph numbers in it, after which the base font is
    // selected again.
    const std::string content = ParsePdf(path).Content(20);
    // These are WinAnsi bytes, not UTF-8. A hex escape takes in every hex digit that follows, so a
    // letter from a to f right behind one would have to go into a separate literal.
    EXPECT_NE(content.find("(Rapport \xE9 \xFC \xDF) Tj"), std::string::npos);
    EXPECT_NE(content.find("(Z\xFCrich \x80) Tj"), std::string::npos);
    // Four hex digits stand for one glyph: 4 for "Łódź", and 12 for "Дмитрий 東京 😀" with its blanks
    // and its two "?". The second column starts at 80 + 226 and its text one point further, at
    // 307. The rows are the second and third, on baselines 580 and 565.
    EXPECT_TRUE(InOrder(content, {"/F15 8 Tf\r\nBT\r\n81 580 Td\r\n<([0-9a-f]{4}){4}> Tj\r\nET\r\n"
                                  "/F2 8 Tf\r\nBT\r\n307 580 Td\r\n\\(\\?\\? \\?\\) Tj",
                                  "/F15 8 Tf\r\nBT\r\n81 565 Td\r\n<([0-9a-f]{4}){12}> Tj\r\nET\r\n"
                                  "/F2 8 Tf\r\nBT\r\n307 565 Td\r\n\\(a\\\\\\(b\\\\\\)c\\\\\\\\d\\) Tj"}));
    EXPECT_NE(content.find("BT\r\n307 550 Td\r\n() Tj\r\nET\r\n"), std::string::npos) << "an empty cell";
}

TEST_F(PdfLayout, PageOneStartsWithTheTitleOperatorsThenHeaderBandAndRows)
{
    const TitleCase title{Title::Plain, "Report", false, 0};
    std::vector<std::vector<std::string>> rows;
    // One row more than the 35 that fit on page 1, so that row0035 opens page 2.
    for (int i = 0; i < 36; ++i)
        rows.push_back(ShortRow(i, 2));
    const std::string path = Write(title, {"Name", "Type"}, rows);
    const PdfBytes pdf = ParsePdf(path);
    const std::string page1 = pdf.Content(20);

    // The double blanks and the CR LF line ends are part of the output and are compared byte for
    // byte.
    const std::string black = "0.000000 0.000000 0.000000  rg \r\n0 w\r\n";
    // The title is followed by a blue rule one point high, then by the pairs: labels in F6 at x 80
    // and values in F2 at x 190, 17 points below each other. This text is compared literally, so
    // its brackets are not escaped.
    const std::string begin =
        black + "/F6 14 Tf\r\nBT\r\n80 741 Td\r\n(Report) Tj\r\nET\r\n" + black +
        "0 w\r\n\r\n0.000000 0.000000 1.000000 rg\r\n80 735 452 1 re f\r\n" + black +
        "/F6 10 Tf\r\nBT\r\n80 724 Td\r\n(Generated on: ) Tj\r\nET\r\n"
        "/F2 8 Tf\r\nBT\r\n190 724 Td\r\n(" + kGeneratedOn + ") Tj\r\nET\r\n"
        "/F6 10 Tf\r\nBT\r\n80 707 Td\r\n(Domain Name: ) Tj\r\nET\r\n";
    EXPECT_EQ(page1.substr(0, begin.size()), begin);

    // A one-line header at position 639: band from 609 to 629 framed in the outer colour, column
    // separator, titles raised to 613; the first row on baseline 595 with its rules.
    const std::string grey = "0 w\r\n0.803922 0.803922 0.803922 RG\r\n";
    // These are regexes, so brackets are escaped, unlike in "begin". From the header position 639
    // the band's lower edge is 30 points down at 609 and the first row 44 down at 595. The row's
    // rules run from 5 below its baseline, 590, to 15 above it, 610. The separator at 306 is 80
    // plus half of 452. The last row on the page stands at 85.
    EXPECT_TRUE(InOrder(page1,
                        {"0 w\r\n\r\n0.792157 0.854902 0.890196 rg\r\n80 609 452 20 re f\r\n"
                         "0 w\r\n\r\n0.894118 0.929412 0.945098 rg\r\n81 610 450 18 re f\r\n" +
                             grey + "306 629 m\r\n306 609 l\r\nS\r\n"
                                    "0.011765 0.019608 0.270588  rg \r\n0 w\r\n/F6 8 Tf\r\n"
                                    "BT\r\n81 613 Td\r\n\\(Name\\) Tj\r\nET\r\nBT\r\n307 613 Td\r\n\\(Type\\) Tj",
                         grey + "80 590 m\r\n532 590 l\r\nS\r\n" + grey + "80 610 m\r\n80 590 l\r\nS\r\n" + grey +
                             "532 610 m\r\n532 590 l\r\nS\r\n" + grey + "306 610 m\r\n306 590 l\r\nS\r\n" + black +
                             "/F2 8 Tf\r\nBT\r\n81 595 Td\r\n\\(row0000\\) Tj",
                         "BT\r\n81 85 Td\r\n\\(row0034\\) Tj"}));
    // Page number and product line are the last things on a page, drawn after the rows.
    const std::string end = black + "/F2 8 Tf\r\nBT\r\n300 40 Td\r\n(Page - 1) Tj\r\nET\r\n"
                                    "0.756863 0.756863 0.756863  rg \r\n0 w\r\nBT\r\n80 772 Td\r\n(Torvik Quellbrook : " +
                            PRODUCT_WEB_ADDRESS.ToStdString() + ") Tj\r\nET\r\n";
    // Without this check the subtraction below would wrap around on a page that is too short, and
    // substr would throw.
    ASSERT_GE(page1.size(), end.size());
    EXPECT_EQ(page1.substr(page1.size() - end.size()), end);

    // The row that opens page 2 closes the grid above it, then draws its own bottom rule.
    const std::string page2 = pdf.Content(22);
    // With the row on baseline 712, the upper rule is 15 points above it and the lower one 5
    // below, the same distances as on page 1.
    const std::string rules = grey + "80 727 m\r\n532 727 l\r\nS\r\n" + grey + "80 707 m\r\n532 707 l\r\nS\r\n";
    EXPECT_EQ(page2.substr(0, rules.size()), rules);
    EXPECT_NE(page2.find("BT\r\n81 712 Td\r\n(row0035) Tj"), std::string::npos);
}

TEST_F(PdfLayout, LongValueWrapsUnderItsLabelWithEveryCharacter)
{
    const struct
    {
        int nChars;
        int nPages;
        // At 8 points 42 "W" fit into the 320 points of a value line. 127 give three full lines
        // and a fourth with one "W". 2352 give 56 lines from 690 down to 140; the next two pairs
        // stand at 113 and 96, and the warning would fall to 79, below the limit of 80. 3000 need
        // 72 lines, more than page 1 has room for, so the page breaks inside the value.
        bool bWarningOpensPage2; // the value ends low enough that the warning starts page 2
    } cases[] = {{127, 1, false}, {2352, 2, true}, {3000, 2, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nChars) + " characters");
        const std::string path = PathOf("value" + std::to_string(c.nChars) + ".pdf");
        {
            CPelvanePdfParser pdf;
            ASSERT_TRUE(pdf.BeginDocument(path));
            pdf.WriteTitleBlock("Report", "g", "d", wxString('W', c.nChars), "t", "a", kWarning);
            pdf.WriteTableHeader({"Name"});
            ASSERT_TRUE(pdf.EndDocument());
        }
        ASSERT_TRUE(QpdfAccepts(path));
        EXPECT_EQ(PageCount(path), c.nPages);
        // ReadText fails the test when pdftotext complains (a page break inside the value must
        // carry the font over).
        const std::string text = ReadText(path);
        // Counting over all pages shows that no character is lost or written twice at a line or
        // page break.
        EXPECT_EQ(std::count(text.begin(), text.end(), 'W'), c.nChars);
        if (c.bWarningOpensPage2)
        {
            // The page range matters: the whole text would contain the warning wherever it stood.
            EXPECT_NE(ReadText(path, 2, 2).find(kWarning), std::string::npos);
        }
        EXPECT_TRUE(InOrder(text, {"Selected OUs: +W", "Account Type: +a", "Total No. of Accounts: +t", kWarning,
                                   "Name"}));
    }

    // The first value line stands on the label's baseline, the others 10 points apart at x 190;
    // the next label follows 27 points below the last value line.
    const std::string content = ParsePdf(PathOf("value127.pdf")).Content(20);
    // The fourth line at 660 holds the single "W" left over from 127, and the next label stands at
    // 660 - 27 = 633.
    EXPECT_TRUE(InOrder(content, {"BT\r\n80 690 Td\r\n\\(Selected OUs: \\)", "BT\r\n190 690 Td\r\n\\(W+\\)",
                                  "BT\r\n190 680 Td", "BT\r\n190 670 Td", "BT\r\n190 660 Td\r\n\\(W\\) Tj",
                                  "BT\r\n80 633 Td\r\n\\(Account Type: \\)"}));

    // A warning that opens page 2 keeps its red there.
    const std::string page2 = ParsePdf(PathOf("value2352.pdf")).Content(22);
    // rfind from position 0 tests for a prefix: the red must be set before anything else is drawn,
    // since a new page starts without the colour of the one before.
    EXPECT_EQ(page2.rfind("1.000000 0.000000 0.000000  rg \r\n0 w\r\n", 0), 0u) << page2.substr(0, 80);
    // The label of the warning is six blanks, drawn at x 80 like any other label, here on the
    // first baseline of a later page.
    EXPECT_TRUE(InOrder(page2, {"BT\r\n80 712 Td\r\n\\(      \\) Tj", kWarning}));
}

TEST_F(PdfLayout, ARowAfterALongerWrappedRowHasOnlyItsOwnTexts)
{
    // The second row has fewer cells and shorter texts than the first, which wraps: nothing of
    // the first row's lines may come back in it.
    const std::string path = PathOf("rows.pdf");
    {
        CPelvanePdfParser pdf;
        ASSERT_TRUE(pdf.BeginDocument(path));
        pdf.WriteTitleBlock("Report", "g", "d", "u", "t", "a", "");
        pdf.WriteTableHeader(Wx({"A", "B", "C"}));
        // Three columns are 150 points wide each. Both long cells are wider than that and have no
        // blanks, so they take several lines, and a different number each.
        pdf.WriteTableRow(Wx({std::string(60, 'M'), std::string(80, 'N'), "ZZZ"}));
        pdf.WriteTableRow(Wx({"p", "q"}));
        ASSERT_TRUE(pdf.EndDocument());
    }
    const std::string content = ParsePdf(path).Content(20);
    // Makes sure the first row was really written; otherwise finding none of it further on would
    // prove nothing.
    ASSERT_NE(content.find("(MMM"), std::string::npos) << content;
    const size_t at = content.find("(p) Tj");
    ASSERT_NE(at, std::string::npos) << content;
    // From the second row's first text to the end of the page.
    const std::string rest = content.substr(at);
    for (const char* pFirstRow : {"M", "N", "ZZZ"})
        EXPECT_EQ(rest.find(pFirstRow), std::string::npos) << pFirstRow << " in:\n" << rest;
    // The last row's two texts, then the page's own two.
    EXPECT_TRUE(InOrder(rest, {"\\(p\\) Tj", "\\(q\\) Tj", "\\(Page - 1\\) Tj", "\\(Torvik Quellbrook : "}));
    size_t nTexts = 0;
    // An empty cell would still draw "() Tj", so a count of four also shows that the missing third
    // cell draws no text at all.
    for (size_t k = rest.find(" Tj"); k != std::string::npos; k = rest.find(" Tj", k + 1))
        ++nTexts;
    EXPECT_EQ(nTexts, 4u) << rest;
}

TEST_F(PdfLayout, SameReportOnTwoThreadsGivesTheSameBytes)
{
    const TitleCase title{Title::WithPeriod, "Real Last Logon Report", true, 0};
    std::vector<std::vector<std::string>> rows;
    // The long names wrap in their columns and the rows run over several pages, so wrapping and
    // page breaks happen in both threads.
    for (int i = 0; i < 300; ++i)
        rows.push_back({RowId(i), "CN=" + RowId(i) + ",OU=Zürich,DC=example,DC=com", "user", "Enable"});
    // Both threads only read the title and the rows, which are captured by reference and stay
    // alive until the joins. Each writes to its own file.
    std::thread a([&] { Write(title, {"Name", "DN", "Type", "Status"}, rows, "a.pdf"); });
    std::thread b([&] { Write(title, {"Name", "DN", "Type", "Status"}, rows, "b.pdf"); });
    a.join();
    b.join();
    const std::string bytes = ReadBytes(PathOf("a.pdf"));
    // Two empty or cut off files could be equal as well, so a minimum size is asked for before the
    // comparison.
    EXPECT_GT(bytes.size(), 10000u);
    EXPECT_EQ(bytes, ReadBytes(PathOf("b.pdf")));
    EXPECT_TRUE(QpdfAccepts(PathOf("a.pdf")));
}
