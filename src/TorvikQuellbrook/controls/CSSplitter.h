#pragma once
#include <wx/window.h>
#include <wx/weakref.h>

/// Where the splitter keeps its position in the profile: the section under the profile key, then the entry.
inline const wxString SPLITTER_PROFILE_SECTION = "splt\\init_v57355";
inline const wxString SPLITTER_PROFILE_ENTRY = "VertSplitPos";

/// The domain view's vertical splitter: the task pane page on the left, the page host on the right,
/// a 5-pixel gap between them. The user drags a bar over the gap between 190 and 270 pixels; the
/// panes are laid out again when the button is released. Escape cancels a drag. The left pane's
/// width is kept in the profile when the splitter goes and applied when the next one is made.
class CSSplitter : public wxWindow
{
public:
    CSSplitter() = default;
    ~CSSplitter() override;
    CSSplitter(const CSSplitter&) = delete;
    CSSplitter& operator=(const CSSplitter&) = delete;

    /// Creates the splitter over rect and makes it the parent of both panes.
    bool Create(wxWindow* pParent, const wxRect& rect, wxWindow* pLeftPane, wxWindow* pRightPane);

    /// The gap centre the view starts with, set before Create.
    int m_nInitialPosition = 220;
    static constexpr int MIN_DRAG_POSITION = 190;
    static constexpr int MAX_DRAG_POSITION = 270;
    /// Where a release left of the drag range lands.
    static constexpr int SNAP_POSITION = 200;
    static constexpr int GAP_WIDTH = 5;
    /// How close the gap centre may come to either edge.
    int m_nLeftMinimum = 10;
    int m_nRightMinimum = 10;

    bool IsTracking() const { return m_bTracking; }

private:
    void LayoutAt(int x);
    int Clamp(int x) const;
    void EndTracking();

    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    wxWindow* m_pLeft = nullptr;
    wxWindow* m_pRight = nullptr;
    int m_nLeftWidth = 0;
    wxRect m_rcLeft, m_rcRight, m_rcHit;
    bool m_bTracking = false;
    wxWeakRef<wxWindow> m_pSavedFocus;
    /// The bar shown over the gap while dragging.
    wxWindow* m_pTracker = nullptr;
};
