#pragma once
#include <vector>

#include <wx/bitmap.h>
#include <wx/window.h>

/// The task pane of a domain view: a caption, then groups of task links, each a command id that a
/// click posts (as a menu command) to the pane's parent. Links are drawn in "Verdana" blue and
/// underlined under the pointer; the pointer's hot area ends just after a link's text. From the
/// keyboard the pane is one stop of Tab whose links Tab, Shift+Tab and the arrow keys go through
/// (Tab leaves it after the last, Shift+Tab before the first); Return or Space opens the link with
/// the focus, which is underlined and framed while the pane has the keys. The link of the page that
/// is open stays underlined.
class CGenricTaskPane : public wxWindow
{
public:
    CGenricTaskPane() = default;
    CGenricTaskPane(const CGenricTaskPane&) = delete;
    CGenricTaskPane& operator=(const CGenricTaskPane&) = delete;

    bool Create(wxWindow* pParent, wxWindowID nId, const wxString& strCaption, const wxRect& rect);

    /// Adds a group; special groups are drawn highlighted. Returns its index.
    int AddGroup(const wxString& strCaption, bool bSpecial);
    /// Adds a task to a group; command 0 with an empty text is a spacer row. Returns its index in the group.
    int AddTask(int nGroup, const wxString& strText, int nIcon, int nCommand);

    /// The task icons: a strip of 16-pixel pictures side by side and its mask (white where transparent).
    void SetTaskIcons(const wxBitmap& strip, const wxBitmap& mask);

    struct Task
    {
        wxString m_strText;
        int m_nIcon = -1;
        int m_nCommand = 0;
        wxRect m_rect; ///< in client coordinates, set by the layout
    };
    struct Group
    {
        wxString m_strCaption;
        bool m_bSpecial = false;
        std::vector<Task> m_tasks;
        wxRect m_rcCaption;
    };
    const std::vector<Group>& GetGroups() const { return m_groups; }

    /// The task under a point, null when there is none.
    const Task* HitTask(const wxPoint& point) const;
    /// The task a click at the point acts on: a command task whose hot area holds the point, else null.
    const Task* ActiveTaskAt(const wxPoint& point) const;
    /// Right edge of a task's hot area: its text width plus 36 pixels (36 for an empty text).
    int HotAreaLimit(const Task& task) const;
    /// The task drawn underlined now; null when none.
    const Task* GetHighlighted() const { return m_pHighlighted; }
    /// The command of the link the keys are on; 0 before the pane first had the keys.
    int GetKeyCommand() const { return m_nKeyCommand; }
    /// Marks the link of the page that is open: it is drawn underlined whatever the pointer and the
    /// keys are on. 0: none is open.
    void SetOpenCommand(int nCommand);
    int GetOpenCommand() const { return m_nOpenCommand; }

    /// Paints the pane into dc as it appears on screen.
    void Paint(wxDC& dc);

    /// Hot area when no task is under the pointer.
    int m_nHotAreaWidthLimit = 750;

private:
    void LayoutTasks();
    void DrawTask(wxDC& dc, const Task& task, bool bHighlighted);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);
    /// The command links in the order of the pane.
    std::vector<const Task*> CommandTasks() const;
    /// Moves the keys nStep links on; false, and nothing moved, past either end.
    bool MoveKeyTask(int nStep);
    /// Posts the task's command to the parent, as a click on it does.
    void OpenTask(const Task& task);

    wxString m_strCaption;
    std::vector<Group> m_groups;
    wxBitmap m_iconStrip, m_iconMask;
    const Task* m_pHighlighted = nullptr;
    int m_nKeyCommand = 0;
    int m_nOpenCommand = 0;
    wxFont m_font, m_fontUnderlined;
};
