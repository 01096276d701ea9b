#pragma once
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <wx/gdicmn.h>

/// What a command prints on its standard output.
inline std::string CommandOutput(const std::string& strCommand)
{
    std::string text;
    if (FILE* pOut = ::popen(strCommand.c_str(), "r"))
    {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pOut)) > 0;)
            text.append(buffer, n);
        ::pclose(pOut);
    }
    return text;
}

/// A top-level window as the X server has it, read with xwininfo and xprop: its own area and the
/// window manager's frame around it (_NET_FRAME_EXTENTS; none without a window manager).
struct XFramedWindow
{
    bool m_bFound = false;
    wxRect m_client;
    int m_nLeft = 0, m_nRight = 0, m_nTop = 0, m_nBottom = 0;

    /// The window with its frame: what a person sees of it on the screen.
    wxRect Framed() const
    {
        return wxRect(m_client.x - m_nLeft, m_client.y - m_nTop, m_client.width + m_nLeft + m_nRight,
                      m_client.height + m_nTop + m_nBottom);
    }
    std::string Describe() const
    {
        const wxRect r = Framed();
        return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
               std::to_string(r.y) + " with its frame (" + std::to_string(m_nLeft) + "," + std::to_string(m_nRight) +
               "," + std::to_string(m_nTop) + "," + std::to_string(m_nBottom) + ")";
    }
};

/// The shown windows of that title (or, bTitleEnds, whose title ends so), as xwininfo lists them.
inline std::vector<XFramedWindow> FindXWindows(const std::string& strTitle, bool bTitleEnds = false)
{
    std::vector<XFramedWindow> shown;
    std::istringstream tree(CommandOutput("xwininfo -root -tree 2>/dev/null"));
    for (std::string strLine; std::getline(tree, strLine);)
    {
        // "     0x1200007 "Title": ("name" "class")  WxH+X+Y  +X+Y"
        const std::string strEnd = strTitle + "\": (";
        if (strLine.find(bTitleEnds ? strEnd : " \"" + strEnd) == std::string::npos)
            continue;
        std::istringstream fields(strLine);
        std::string strId;
        fields >> strId;
        const std::string strInfo = CommandOutput("xwininfo -id " + strId + " 2>/dev/null");
        if (strInfo.find("Map State: IsViewable") == std::string::npos)
            continue;
        const auto value = [&](const std::string& strKey) {
            const size_t nAt = strInfo.find(strKey);
            return nAt == std::string::npos ? 0 : std::stoi(strInfo.substr(nAt + strKey.size()));
        };
        XFramedWindow found;
        found.m_bFound = true;
        found.m_client = wxRect(value("Absolute upper-left X:"), value("Absolute upper-left Y:"), value("Width:"),
                                value("Height:"));
        const std::string strExtents = CommandOutput("xprop -id " + strId + " _NET_FRAME_EXTENTS 2>/dev/null");
        const size_t nEquals = strExtents.find(" = ");
        if (nEquals != std::string::npos)
            std::sscanf(strExtents.c_str() + nEquals + 3, "%d, %d, %d, %d", &found.m_nLeft, &found.m_nRight,
                        &found.m_nTop, &found.m_nBottom);
        shown.push_back(found);
    }
    return shown;
}

/// The shown window of that title (the first xwininfo lists that is mapped).
inline XFramedWindow FindXWindow(const std::string& strTitle)
{
    const std::vector<XFramedWindow> shown = FindXWindows(strTitle);
    return shown.empty() ? XFramedWindow() : shown.front();
}

/// The screen's work area as the window manager sets it (_NET_WORKAREA), else the whole screen.
inline wxRect XWorkArea()
{
    const std::string strArea = CommandOutput("xprop -root _NET_WORKAREA 2>/dev/null");
    int nX = 0, nY = 0, nWidth = 0, nHeight = 0;
    const size_t nEquals = strArea.find(" = ");
    if (nEquals != std::string::npos &&
        std::sscanf(strArea.c_str() + nEquals + 3, "%d, %d, %d, %d", &nX, &nY, &nWidth, &nHeight) == 4)
        return wxRect(nX, nY, nWidth, nHeight);
    const std::string strRoot = CommandOutput("xwininfo -root 2>/dev/null");
    const auto value = [&](const std::string& strKey) {
        const size_t nAt = strRoot.find(strKey);
        return nAt == std::string::npos ? 0 : std::stoi(strRoot.substr(nAt + strKey.size()));
    };
    return wxRect(0, 0, value("Width:"), value("Height:"));
}
