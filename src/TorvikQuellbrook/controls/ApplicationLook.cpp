/*
 * Keeps the fixed table of colour schemes and one remembered look command. A stored or chosen
 * command goes through LookSchemeFor, which searches the table with FindLookScheme and falls back
 * on the toolkit's scheme, so painting code gets a scheme for whatever number it passes. The
 * remembered command is a plain number kept apart from the table: setting it neither checks it nor
 * repaints a window.
 */
#include "TorvikQuellbrook/controls/ApplicationLook.h"

namespace
{
// Filler for schemes that take the desktop's colours; it is black, so test m_bSystemColours before
// painting with it.
constexpr LookRgb kNone{0, 0, 0};
constexpr LookRgb kWhite{255, 255, 255};

LookScheme SystemScheme(unsigned nCommand, const char* pszMenuText)
{
    return LookScheme{nCommand, pszMenuText, true, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
}
}

// The table is built on the first call and is const from then on, so pointers and references into
// it stay valid while the program runs. Each row must follow the field order of LookScheme, as the
// colours are set by position alone.
const std::vector<LookScheme>& ApplicationLooks()
{
    //                 command  menu text                  sys    bar face         bar text         workspace
    //                 shadow           caption top      caption bottom   caption text     face             highlight
    static const std::vector<LookScheme> looks{
        SystemScheme(205, "Windows &Native Theme"),
        {206, "Visual Studio &2010", false, {188, 199, 216}, {30, 30, 30}, {41, 57, 85},
         {133, 145, 162}, {77, 96, 130}, {61, 82, 119}, kWhite, {207, 214, 229}, {255, 236, 181}},
        {210, "Office &XP", false, {236, 233, 216}, {0, 0, 0}, {128, 128, 128},
         {166, 166, 166}, {245, 244, 240}, {214, 210, 194}, {0, 0, 0}, {240, 238, 229}, {182, 189, 210}},
        {215, "Office 200&7 Blue", false, {191, 219, 255}, {21, 66, 139}, {101, 147, 207},
         {101, 147, 207}, {227, 239, 255}, {175, 210, 255}, {21, 66, 139}, {213, 228, 242}, {255, 213, 114}},
        {216, "Office 2007 &Black", false, {198, 198, 198}, {0, 0, 0}, {47, 47, 47},
         {76, 76, 76}, {240, 240, 240}, {190, 190, 190}, {0, 0, 0}, {215, 215, 215}, {255, 213, 114}},
        {217, "Office 2007 &Silver", false, {221, 224, 227}, {76, 83, 92}, {196, 202, 209},
         {164, 171, 180}, {242, 244, 246}, {205, 210, 216}, {76, 83, 92}, {233, 236, 239}, {255, 213, 114}},
        {218, "Office 2007 &Aqua", false, {200, 220, 228}, {43, 71, 88}, {152, 185, 199},
         {118, 150, 165}, {232, 242, 246}, {182, 209, 220}, {43, 71, 88}, {221, 234, 239}, {255, 213, 114}},
        {220, "Office 20&10 Blue", false, {207, 221, 238}, {30, 57, 91}, {168, 195, 224},
         {147, 171, 203}, {228, 236, 247}, {199, 216, 237}, {30, 57, 91}, {223, 233, 245}, {252, 225, 127}},
        {221, "Office 2010 Black", false, {180, 180, 180}, {0, 0, 0}, {68, 68, 68},
         {90, 90, 90}, {222, 222, 222}, {165, 165, 165}, {0, 0, 0}, {200, 200, 200}, {252, 225, 127}},
        {222, "Office 2010 Silver", false, {233, 237, 241}, {59, 59, 59}, {213, 218, 224},
         {176, 183, 191}, {250, 251, 252}, {225, 229, 234}, {59, 59, 59}, {240, 242, 245}, {252, 225, 127}},
    };
    return looks;
}

const LookScheme* FindLookScheme(unsigned nCommand)
{
    // The ids have gaps: 206 finds its row, while 207 lies inside the command range and ends in
    // null.
    for (const LookScheme& look : ApplicationLooks())
        if (look.m_nCommand == nCommand)
            return &look;
    return nullptr;
}

const LookScheme& ToolkitLookScheme()
{
    // Command 0 matches no row of the table, which keeps this scheme distinct from the menu's own
    // system look, 205.
    static const LookScheme look = SystemScheme(0, "");
    return look;
}

const LookScheme& LookSchemeFor(unsigned nCommand)
{
    const LookScheme* pLook = FindLookScheme(nCommand);
    return pLook ? *pLook : ToolkitLookScheme();
}

namespace
{
unsigned s_nCurrentLook = 0;
}

void SetCurrentLook(unsigned nCommand)
{
    s_nCurrentLook = nCommand;
}

unsigned CurrentLook()
{
    return s_nCurrentLook;
}
