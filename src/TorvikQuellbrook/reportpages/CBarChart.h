#pragma once
#include <vector>

#include <wx/window.h>

/// The dashboard's bar chart: groups of bars, one group per category and one bar per series in
/// each, with the value written over every bar, a value axis scaled to the largest value, the
/// category names under the groups, optional axis names and a legend of the series below. Drawn
/// on a wxDC at whatever size the window has; the texts keep a readable size when it is small.
class CBarChart : public wxWindow
{
public:
    CBarChart(wxWindow* pParent, wxWindowID nId, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize);
    CBarChart(const CBarChart&) = delete;
    CBarChart& operator=(const CBarChart&) = delete;

    /// The series in legend order; the values are emptied.
    void SetSeries(const std::vector<wxString>& names);
    /// The categories in axis order (an empty name shows no label); the values are emptied.
    void SetCategories(const std::vector<wxString>& names);
    /// The value axis's name (drawn upright along it) and the category axis's name (under it).
    void SetAxisNames(const wxString& strValueAxis, const wxString& strCategoryAxis);
    /// The values, values[series][category]; missing ones are 0. Repaints.
    void SetValues(const std::vector<std::vector<int>>& values);
    /// No values: every bar 0. Repaints.
    void ClearValues();

    int GetValue(size_t nSeries, size_t nCategory) const;
    size_t GetSeriesCount() const { return m_series.size(); }
    /// The fill colour a series' bars and legend mark are drawn in.
    static wxColour SeriesColour(size_t nSeries);

    /// Draws the chart as the window shows it at that size.
    void Draw(wxDC& dc, const wxSize& size) const;

private:
    /// The legend: one row or as many as its items need, centred, at the bottom; its height.
    int DrawLegend(wxDC& dc, const wxSize& size, int nLine) const;
    /// The bars: each group's bars side by side over most of its nGroup width, each value over its bar.
    void DrawBars(wxDC& dc, const wxRect& plot, int nGroup, int nAxisMax) const;
    void OnPaint(wxPaintEvent& event);

    std::vector<wxString> m_series;
    std::vector<wxString> m_categories;
    std::vector<std::vector<int>> m_values;
    wxString m_strValueAxis;
    wxString m_strCategoryAxis;
};
