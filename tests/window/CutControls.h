#pragma once
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/control.h>
#include <wx/statbox.h>
#include <wx/window.h>

/// The shown controls below pTop that show less than their best size (text cut) or reach past their
/// parent's client area, one line each naming the control, its size and its best size. Composite
/// controls (lists, date pickers) are judged as a whole, not by their inner windows.
inline std::vector<std::string> CutControls(wxWindow& top)
{
    std::vector<std::string> cut;
    for (wxWindow* pChild : top.GetChildren())
    {
        if (!pChild->IsShown() || pChild->IsTopLevel())
            continue;
        const bool bControl = dynamic_cast<wxControl*>(pChild) != nullptr;
        if (bControl)
        {
            const wxSize size = pChild->GetSize();
            const wxSize best = pChild->GetBestSize();
            const wxRect rect = pChild->GetRect();
            const wxSize room = top.GetClientSize();
            const bool bSmall = size.x < best.x || size.y < best.y;
            const bool bOutside = rect.GetLeft() < 0 || rect.GetTop() < 0 || rect.GetRight() >= room.x ||
                                  rect.GetBottom() >= room.y;
            if (bSmall || bOutside)
                cut.push_back(std::string(wxString(pChild->GetClassInfo()->GetClassName()).utf8_str()) + " " +
                              std::to_string(pChild->GetId()) + " \"" +
                              std::string(pChild->GetLabel().utf8_str()) + "\" " + std::to_string(size.x) + "x" +
                              std::to_string(size.y) + " at " + std::to_string(rect.x) + "," +
                              std::to_string(rect.y) + ", best " + std::to_string(best.x) + "x" +
                              std::to_string(best.y) + ", room " + std::to_string(room.x) + "x" +
                              std::to_string(room.y));
        }
        if (!bControl || dynamic_cast<wxStaticBox*>(pChild))
        {
            const std::vector<std::string> inner = CutControls(*pChild);
            cut.insert(cut.end(), inner.begin(), inner.end());
        }
    }
    return cut;
}

/// How wide the list must be to show its longest item whole: the width the same items ask for in a
/// list made at its own size (a size given when a list is made counts in its best size).
inline int ItemsNeedWidth(wxChoice& choice)
{
    auto* pFree = new wxChoice(choice.GetParent(), wxID_ANY, wxPoint(-1000, -1000), wxDefaultSize, choice.GetStrings());
    const int nNeed = pFree->GetBestSize().x;
    pFree->Destroy();
    return nNeed;
}
