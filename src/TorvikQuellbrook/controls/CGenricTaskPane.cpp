/*
 * Lays out groups of task links in a column, paints them, and turns clicks and keys into menu
 * commands for the parent. Adding a group or task, or resizing, runs LayoutTasks, whose rectangles
 * serve both painting and hit testing. The pointer's link is held as an address into the group
 * vectors, but the link of the keys and the open page are held as command ids, which survive a
 * change of those vectors. Command 0 marks a row that is no link, and both the mouse and the keys
 * pass over it. Mouse and keyboard meet in OpenTask, which posts the command.
 */
#include "TorvikQuellbrook/controls/CGenricTaskPane.h"

#include <algorithm>

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include "TorvikQuellbrook/controls/CaptionBand.h"
#include "TorvikQuellbrook/controls/GtkCall.h"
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

using EventStateGetter = int (*)(unsigned*);
constexpr char GET_EVENT_STATE[] = "gtk_get_current_event_state";
constexpr unsigned kShiftMask = 1;

/// Whether Shift is held in the key press GTK handles now: the state the press came with, not the
/// keyboard's when it is read later.
bool ShiftInThisEvent()
{
    const auto getState = GtkCall<EventStateGetter, GET_EVENT_STATE>();
    unsigned nState = 0;
    // False when the function is not found or the current event carries no state, so the keys then
    // start on the first link.
    return getState && getState(&nState) && (nState & kShiftMask) != 0;
}
}

bool CGenricTaskPane::Create(wxWindow* pParent, wxWindowID nId, const wxString& strCaption, const wxRect& rect)
{
    // wxWANTS_CHARS brings Tab, Return and the arrow keys to OnKeyDown instead of leaving them to
    // dialog navigation.
    if (!wxWindow::Create(pParent, nId, rect.GetPosition(), rect.GetSize(),
                          wxCLIP_CHILDREN | wxCLIP_SIBLINGS | wxBORDER_SIMPLE | wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS))
        return false;
    m_strCaption = strCaption;
    // wxAutoBufferedPaintDC in OnPaint requires this style.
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
    Bind(wxEVT_KEY_DOWN, &CGenricTaskPane::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &CGenricTaskPane::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CGenricTaskPane::OnFocus, this);
    return true;
}

int CGenricTaskPane::AddGroup(const wxString& strCaption, bool bSpecial)
{
    // Growing the vector may move the groups, so the old address must not be kept; the next mouse
    // move finds the link again.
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

void CGenricTaskPane::SetOpenCommand(int nCommand)
{
    if (nCommand == m_nOpenCommand)
        return;
    // The id is compared with the tasks only while painting, so it may be set before its link is
    // added.
    m_nOpenCommand = nCommand;
    Refresh();
}

void CGenricTaskPane::SetTaskIcons(const wxBitmap& strip, const wxBitmap& mask)
{
    m_iconStrip = strip;
    m_iconMask = mask;
    Refresh();
}

void CGenricTaskPane::LayoutTasks()
{
    // In a pane 200 pixels wide every row starts at x 10 and is 180 wide. A group of link, spacer
    // and link takes 24 + 20 + 4 + 20 + 12 = 80 pixels before the next one.
    const int nWidth = GetClientSize().x;
    int y = CAPTION_BAND_HEIGHT + kGroupGap;
    for (Group& group : m_groups)
    {
        group.m_rcCaption = wxRect(kMargin, y, std::max(0, nWidth - 2 * kMargin), kGroupCaptionHeight);
        y += kGroupCaptionHeight;
        for (Task& task : group.m_tasks)
        {
            // Both conditions are needed: a row with a text but no command is a plain label of
            // full height.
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
    // The limit is an x in the pane, not a width within the row. Text starts at 10 + 6 + 16 + 5 =
    // 37, so a text of 100 pixels with a character width of 7 gives 143, about one character past
    // its end at 137.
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
    // Repainting only when the link changes spares a full paint for each pointer move within one
    // link.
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
    // The arrow keys go on from the link that was clicked.
    m_nKeyCommand = pTask->m_nCommand;
    OpenTask(*pTask);
}

void CGenricTaskPane::OpenTask(const Task& task)
{
    // Posted, as a click on a link is: the command runs after this handler.
    wxCommandEvent command(wxEVT_MENU, task.m_nCommand);
    command.SetEventObject(this);
    if (wxWindow* pParent = GetParent())
        wxPostEvent(pParent, command);
}

// The result points into m_groups, so it holds only until a group or task is added; callers fetch
// it afresh each time.
std::vector<const CGenricTaskPane::Task*> CGenricTaskPane::CommandTasks() const
{
    std::vector<const Task*> tasks;
    for (const Group& group : m_groups)
        for (const Task& task : group.m_tasks)
            if (task.m_nCommand != 0)
                tasks.push_back(&task);
    return tasks;
}

// With commands 5, 7 and 9 and the keys on 7, a step of 1 moves to 9; another would reach place 3
// of 3 and returns false. False also comes back while the keys are on no link. OnKeyDown uses the
// result to let Tab leave the pane.
bool CGenricTaskPane::MoveKeyTask(int nStep)
{
    const std::vector<const Task*> tasks = CommandTasks();
    const auto it = std::find_if(tasks.begin(), tasks.end(), [this](const Task* p) { return p->m_nCommand == m_nKeyCommand; });
    if (tasks.empty() || it == tasks.end())
        return false;
    const auto nAt = (it - tasks.begin()) + nStep;
    if (nAt < 0 || nAt >= static_cast<std::ptrdiff_t>(tasks.size()))
        return false;
    m_nKeyCommand = tasks[static_cast<size_t>(nAt)]->m_nCommand;
    Refresh();
    return true;
}

// Serves both gaining and losing the focus. A gain always restarts at one end, wherever the keys
// were before; a loss keeps the link unless its command is gone. Both repaint, since the frame is
// drawn only with the focus.
void CGenricTaskPane::OnFocus(wxFocusEvent& event)
{
    event.Skip();
    const std::vector<const Task*> tasks = CommandTasks();
    const bool bKnown = std::any_of(tasks.begin(), tasks.end(), [this](const Task* p) { return p->m_nCommand == m_nKeyCommand; });
    // Come to by Shift+Tab, the keys start on the last link; by Tab or anything else, on the first.
    if (event.GetEventType() == wxEVT_SET_FOCUS && !tasks.empty())
        m_nKeyCommand = (ShiftInThisEvent() ? tasks.back() : tasks.front())->m_nCommand;
    else if (!bKnown)
        m_nKeyCommand = 0;
    Refresh();
}

void CGenricTaskPane::OnKeyDown(wxKeyEvent& event)
{
    const bool bShift = event.GetModifiers() == wxMOD_SHIFT;
    // Of the keys with a modifier, only Shift+Tab is handled here; the others are passed on
    // untouched.
    if (event.GetModifiers() != wxMOD_NONE && !(bShift && event.GetKeyCode() == WXK_TAB))
    {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode())
    {
    case WXK_TAB:
        // Past either end the focus leaves the pane, as Tab does elsewhere.
        if (!MoveKeyTask(bShift ? -1 : 1))
            event.Skip();
        return;
    case WXK_DOWN:
    case WXK_RIGHT:
        // The result is ignored: at either end the arrows stay on the link and the key is used up,
        // unlike Tab.
        MoveKeyTask(1);
        return;
    case WXK_UP:
    case WXK_LEFT:
        MoveKeyTask(-1);
        return;
    case WXK_HOME:
    case WXK_END:
    {
        const std::vector<const Task*> tasks = CommandTasks();
        if (!tasks.empty())
            m_nKeyCommand = (event.GetKeyCode() == WXK_HOME ? tasks.front() : tasks.back())->m_nCommand;
        Refresh();
        return;
    }
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_SPACE:
        // A key command of 0 opens nothing, as CommandTasks leaves such rows out.
        for (const Task* pTask : CommandTasks())
            if (pTask->m_nCommand == m_nKeyCommand)
                OpenTask(*pTask);
        return;
    }
    event.Skip();
}

void CGenricTaskPane::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // The row widths and the repaint both depend on the new client width.
    LayoutTasks();
}

void CGenricTaskPane::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Paint(dc);
}

void CGenricTaskPane::Paint(wxDC& dc)
{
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
        // Set anew for each group, because DrawTask leaves its own font and colour in the DC.
        dc.SetFont(wxFont(wxFontInfo(wxSize(0, 13)).FaceName("Verdana").Bold()));
        dc.SetTextForeground(group.m_bSpecial ? colours.m_clrCaptionText : *wxBLACK);
        dc.DrawLabel(group.m_strCaption, wxRect(rc.x + 8, rc.y, rc.width - 8, rc.height), wxALIGN_CENTRE_VERTICAL);
        for (const Task& task : group.m_tasks)
        {
            const bool bKeys = HasFocus() && task.m_nCommand != 0 && task.m_nCommand == m_nKeyCommand;
            {
                wxDCClipper clip(dc, task.m_rect);
                const bool bOpen = task.m_nCommand != 0 && task.m_nCommand == m_nOpenCommand;
                DrawTask(dc, task, bKeys || bOpen || &task == m_pHighlighted);
            }
            if (bKeys)
            {
                // Framed round its icon and text, as far as the text goes.
                const wxRect rcFocus(task.m_rect.x, task.m_rect.y,
                                     std::min(task.m_rect.width, HotAreaLimit(task) - task.m_rect.x), task.m_rect.height);
                wxRendererNative::Get().DrawFocusRect(this, dc, rcFocus);
            }
        }
    }
}

void CGenricTaskPane::DrawTask(wxDC& dc, const Task& task, bool bHighlighted)
{
    const wxRect& rc = task.m_rect;
    // Only whole pictures count: a strip 50 pixels wide holds 3, so index 3 draws no icon, and
    // neither does -1.
    const int nIcons = m_iconStrip.IsOk() ? m_iconStrip.GetWidth() / kIconSize : 0;
    if (task.m_nIcon >= 0 && task.m_nIcon < nIcons)
    {
        const wxRect cell(task.m_nIcon * kIconSize, 0, kIconSize, std::min(kIconSize, m_iconStrip.GetHeight()));
        // A picture 16 high sits 2 pixels down in a row of 20. The mask is cut by the same cell,
        // so it must cover at least the strip's area.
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
    // Line breaks are taken out because DrawLabel would spread the text over several lines.
    strText.Replace("\r", "");
    strText.Replace("\n", "");
    // Ellipsize measures with the DC's current font, so the font has to be chosen before this.
    dc.DrawLabel(wxControl::Ellipsize(strText, dc, wxELLIPSIZE_END, rcText.width), rcText, wxALIGN_CENTRE_VERTICAL);
}
