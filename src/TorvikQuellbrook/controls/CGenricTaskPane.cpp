#include "TorvikQuellbrook/controls/CGenricTaskPane.h"

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "TorvikQuellbrook/controls/CaptionBand.h"
#include "TorvikQuellbrook/controls/LookColours.h"
#include "TorvikQuellbrook/controls/MaskBitmap.h"

namespace
{
const wxColour kLinkColour(17, 85, 204);
constexpr int kIconSize = 16;
constexpr int kMargin = 10;
constexpr int kIconOffset = 6;
constexpr int kGroupCaptionHeight = 24;
constexpr int kTaskHeight = 20;
constexpr int kSpacerHeight = 4;
constexpr int kGroupGap = 12;
}

bool CGenricTaskPane::Create(wxWindow* pParent, wxWindowID nId, const wxString& strCaption, const wxRect& rect)
{
    if (!wxWindow::Create(pParent, nId, rect.GetPosition(), rect.GetSize(),
                          wxCLIP_CHILDREN | wxCLIP_SIBLINGS | wxBORDER_SIMPLE | wxFULL_REPAINT_ON_RESIZE))
        return false;
    m_strCaption = strCaption;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_font = wxFont(wxFontInfo(wxSize(0, 14)).FaceName("Verdana"));
    m_fontUnderlined = wxFont(wxFontInfo(wxSize(0, 14)).FaceName("Verdana").Underlined());
    // The hot area is measured with the pane's own font.
    SetFont(m_font);
    Bind(wxEVT_PAINT, &CGenricTaskPane::OnPaint, this);
    Bind(wxEVT_SIZE, &CGenricTaskPane::OnSize, this);
    Bind(wxEVT_MOTION, &CGenricTaskPane::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &CGenricTaskPane::OnLeave, this);
    Bind(wxEVT_LEFT_UP, &CGenricTaskPane::OnLeftUp, this);
    return true;
}

int CGenricTaskPane::AddGroup(const wxString& strCaption, bool bSpecial)
{
    m_pHighlighted = nullptr;
    m_groups.push_back(Group{strCaption, bSpecial, {}, {}});
    LayoutTasks();
    return static_cast<int>(m_groups.size()) - 1;
}

int CGenricTaskPane::AddTask(int nGroup, const wxString& strText, int nIcon, int nCommand)
{
    if (nGroup < 0 || static_cast<size_t>(nGroup) >= m_groups.size())
        return -1;
    m_pHighlighted = nullptr; // the vector may move its tasks
    m_groups[nGroup].m_tasks.push_back(Task{strText, nIcon, nCommand, {}});
    LayoutTasks();
    return static_cast<int>(m_groups[nGroup].m_tasks.size()) - 1;
}

void CGenricTaskPane::SetTaskIcons(const wxBitmap& strip, const wxBitmap& mask)
{
    m_iconStrip = strip;
    m_iconMask = mask;
    Refresh();
}

void CGenricTaskPane::LayoutTasks()
{
    const int nWidth = GetClientSize().x;
    int y = CAPTION_BAND_HEIGHT + kGroupGap;
    for (Group& group : m_groups)
    {
        group.m_rcCaption = wxRect(kMargin, y, std::max(0, nWidth - 2 * kMargin), kGroupCaptionHeight);
        y += kGroupCaptionHeight;
        for (Task& task : group.m_tasks)
        {
            const bool bSpacer = task.m_nCommand == 0 && task.m_strText.empty();
            const int nHeight = bSpacer ? kSpacerHeight : kTaskHeight;
            task.m_rect = wxRect(kMargin, y, std::max(0, nWidth - 2 * kMargin), nHeight);
            y += nHeight;
        }
        y += kGroupGap;
    }
    Refresh();
}

const CGenricTaskPane::Task* CGenricTaskPane::HitTask(const wxPoint& point) const
{
    for (const Group& group : m_groups)
        for (const Task& task : group.m_tasks)
            if (task.m_rect.Contains(point))
                return &task;
    return nullptr;
}

int CGenricTaskPane::HotAreaLimit(const Task& task) const
{
    if (task.m_strText.empty())
        return 36;
    wxClientDC dc(const_cast<CGenricTaskPane*>(this));
    dc.SetFont(GetFont());
    return dc.GetTextExtent(task.m_strText).x + dc.GetCharWidth() + 36;
}

const CGenricTaskPane::Task* CGenricTaskPane::ActiveTaskAt(const wxPoint& point) const
{
    const Task* pTask = HitTask(point);
    if (!pTask || pTask->m_nCommand == 0)
        return nullptr;
    // Right of a link's text, and below the pane's top, the pointer is not on the link.
    if (point.x > HotAreaLimit(*pTask) && point.y > 20)
        return nullptr;
    return pTask;
}

void CGenricTaskPane::OnMotion(wxMouseEvent& event)
{
    const Task* pActive = ActiveTaskAt(event.GetPosition());
    SetCursor(pActive ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
    if (pActive != m_pHighlighted)
    {
        m_pHighlighted = pActive;
        Refresh();
    }
    event.Skip();
}

void CGenricTaskPane::OnLeave(wxMouseEvent& event)
{
    if (m_pHighlighted)
    {
        m_pHighlighted = nullptr;
        Refresh();
    }
    event.Skip();
}

void CGenricTaskPane::OnLeftUp(wxMouseEvent& event)
{
    event.Skip();
    const Task* pTask = ActiveTaskAt(event.GetPosition());
    if (!pTask)
        return;
    // Posted, as a click on a link is: the command runs after this handler.
    wxCommandEvent command(wxEVT_MENU, pTask->m_nCommand);
    command.SetEventObject(this);
    if (wxWindow* pParent = GetParent())
        wxPostEvent(pParent, command);
}

void CGenricTaskPane::OnSize(wxSizeEvent& event)
{
    event.Skip();
    LayoutTasks();
}

void CGenricTaskPane::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    const LookColours colours = CurrentLookColours();
    PaintCaptionBand(dc, size, false);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetFont(wxFont(wxFontInfo(wxSize(0, 14)).FaceName("Verdana").Bold()));
    dc.SetTextForeground(*wxBLACK);
    dc.DrawLabel(m_strCaption, wxRect(8, 0, size.x - 16, CAPTION_BAND_HEIGHT), wxALIGN_CENTRE_VERTICAL);

    for (const Group& group : m_groups)
    {
        // A special group has a highlighted caption.
        const wxRect& rc = group.m_rcCaption;
        dc.GradientFillLinear(rc, group.m_bSpecial ? colours.m_clrCaptionTop : *wxWHITE,
                              group.m_bSpecial ? colours.m_clrCaptionBottom : colours.m_clrFace, wxEAST);
        dc.SetFont(wxFont(wxFontInfo(wxSize(0, 13)).FaceName("Verdana").Bold()));
        dc.SetTextForeground(group.m_bSpecial ? colours.m_clrCaptionText : *wxBLACK);
        dc.DrawLabel(group.m_strCaption, wxRect(rc.x + 8, rc.y, rc.width - 8, rc.height), wxALIGN_CENTRE_VERTICAL);
        for (const Task& task : group.m_tasks)
        {
            wxDCClipper clip(dc, task.m_rect);
            DrawTask(dc, task, &task == m_pHighlighted);
        }
    }
}

void CGenricTaskPane::DrawTask(wxDC& dc, const Task& task, bool bHighlighted)
{
    const wxRect& rc = task.m_rect;
    const int nIcons = m_iconStrip.IsOk() ? m_iconStrip.GetWidth() / kIconSize : 0;
    if (task.m_nIcon >= 0 && task.m_nIcon < nIcons)
    {
        const wxRect cell(task.m_nIcon * kIconSize, 0, kIconSize, std::min(kIconSize, m_iconStrip.GetHeight()));
        DrawTransparentBitmap(dc, rc.x, rc.y + (rc.height - cell.height) / 2, cell.width, cell.height,
                              m_iconStrip.GetSubBitmap(cell), m_iconMask.GetSubBitmap(cell));
    }
    const wxRect rcText(rc.x + kIconOffset + kIconSize + 5, rc.y, std::max(0, rc.width - kIconOffset - kIconSize - 5),
                        rc.height);
    if (task.m_nCommand == 0)
    {
        dc.SetFont(GetFont());
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    }
    else
    {
        // Always drawn as enabled.
        dc.SetFont(bHighlighted ? m_fontUnderlined : m_font);
        dc.SetTextForeground(kLinkColour);
    }
    wxString strText = task.m_strText;
    strText.Replace("\r", "");
    strText.Replace("\n", "");
    dc.DrawLabel(wxControl::Ellipsize(strText, dc, wxELLIPSIZE_END, rcText.width), rcText, wxALIGN_CENTRE_VERTICAL);
}
