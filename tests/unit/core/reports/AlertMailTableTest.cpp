/*
 * Checks the two steps that build the table of an alert mail: reading the wanted columns from a
 * template's column line, and writing titles and rows as HTML. The first step either fills the
 * column list or refuses the line with a reason. The second escapes text and fills empty or absent
 * cells, so each row has as many cells as there are titles.
 */
#include <gtest/gtest.h>

#include "core/reports/AlertMailTable.h"

namespace
{
// Flattens the list to "key=title|" per column, so one comparison covers order, number and
// repeats. An empty list gives an empty text.
std::string Describe(const std::vector<AlertMailColumn>& columns)
{
    std::string text;
    for (const AlertMailColumn& column : columns)
        text += column.m_strKey.utf8_string() + "=" + column.m_strTitle.utf8_string() + "|";
    return text;
}
}

TEST(AlertMailTable, TemplateLineGivesItsKnownColumns)
{
    const char notOfTheForm[] = "its column line is not of the form \"<COLUMN NAMES><name;name;>\"";
    const char noneKnown[] = "its column line names no column an alert mail shows";
    // The opening tag matches in any case and the last semicolon may be absent. Empty and unknown
    // names are skipped, so "Nonsense;;Mail;" gives only Mail, and a repeated name gives a
    // repeated column. A line is refused when nothing known is left.
    const struct
    {
        const char* line;
        bool accepted;
        const char* columns;
        const char* why; ///< given when refused
    } cases[] = {
        {"<COLUMN NAMES><SAMAccountName;AccountType;>", true,
         "SAMAccountName=SAM Account Name|AccountType=Account Type|", ""},
        {"<Column Names><Accountexpires>", true, "Accountexpires=Account Expires|", ""},
        {"<column names><Nonsense;;Mail;>", true, "Mail=E-Mail|", ""},
        {"<Column Names><LastLogon;LastLogon;InactivityTime(days);AccountAge(days);DistinguishedName;>", true,
         "LastLogon=Last Logon Time|LastLogon=Last Logon Time|InactivityTime(days)=Inactivity Time(In days)|"
         "AccountAge(days)=Account Age(In days)|DistinguishedName=Distinguished Name|",
         ""},
        {"<Column Names>SAMAccountName;Mail;", false, "", notOfTheForm},
        {"<Columns><SAMAccountName;>", false, "", notOfTheForm},
        {"<Column Names><SAMAccountName;Ma", false, "", notOfTheForm},
        {"<Column Names><Nonsense;>", false, "", noneKnown},
        {"<Column Names><>", false, "", noneKnown},
        {"", false, "", "it holds no column line"},
    };
    for (const auto& c : cases)
    {
        // The list starts with a stale entry to show that an accepted line replaces the content
        // and a refused one empties it.
        std::vector<AlertMailColumn> columns{{"stale", "stale"}};
        wxString why;
        EXPECT_EQ(ReadTemplateColumns(c.line, columns, &why), c.accepted) << c.line;
        EXPECT_EQ(Describe(columns), c.columns) << c.line;
        EXPECT_EQ(why.utf8_string(), c.why) << c.line;
    }
}

TEST(AlertMailTable, HtmlTableEscapesEveryTitleAndCell)
{
    // The second row has one cell for three titles, so two blank cells are added. An empty cell is
    // written as a non-breaking space too.
    const wxString html = HtmlTable({"SAM Account Name", "E-Mail", "A&B"},
                                    {{"<script>\"x\"</script>", "", "Tom & Jerry"}, {"pc1$"}});
    EXPECT_EQ(html.utf8_string(), "<TABLE BORDER=1>\n"
                                  "<TR><TH>SAM Account Name</TH><TH>E-Mail</TH><TH>A&amp;B</TH></TR>\n"
                                  "<TR><TD>&lt;script&gt;&quot;x&quot;&lt;/script&gt;</TD><TD>&nbsp;</TD>"
                                  "<TD>Tom &amp; Jerry</TD></TR>\n"
                                  "<TR><TD>pc1$</TD><TD>&nbsp;</TD><TD>&nbsp;</TD></TR>\n"
                                  "</TABLE>\n");
    // Without rows the title row is still written.
    EXPECT_EQ(HtmlTable({"Account Type"}, {}).utf8_string(),
              "<TABLE BORDER=1>\n<TR><TH>Account Type</TH></TR>\n</TABLE>\n");
}
