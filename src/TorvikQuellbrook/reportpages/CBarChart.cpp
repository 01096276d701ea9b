/*
 * Draws grouped bars from values indexed by series and category, with a value axis, grid lines and
 * a legend. The setters only store their data and ask for a repaint; the paint handler later hands
 * a buffered DC to Draw. Draw measures before it places: the legend's height and the widest tick
 * label decide the plot rectangle, and the bars go into it last, scaled by the axis maximum worked
 * out there. Series and categories have to be set before the values, since setting either empties
 * them.
 */
#include "TorvikQuellbrook/reportpages/CBarChart.h"

#include <algorithm>

#include <wx/dcbuffer.h>

namespace
{
constexpr int kMargin = 6;
constexpr int kLegendMark = 10;
// Texts never shrink below this, so that a small window stays readable.
constexpr int kMinTextHeight = 13;
constexpr int kMaxTextHeight = 15;

// The height is in pixels, and the width of 0 leaves the font its natural width for that height.
wxFont ChartFont(int nPixels, bool bBold = false)
{
    wxFontInfo info(wxSize(0, nPixels));
    info.Family(wxFONTFAMILY_SWISS).FaceName("Verdana");
    if (bBold)
        info.Bold();
    return wxFont(info);
}

// A step of 1, 2 or 5 times a power of ten that divides the axis into at most five parts.
int AxisStep(int nMax)
{
    // For 37 the products 5, 10 and 25 fall short and 10 * 5 = 50 reaches it, so the step is 10.
    // Factors and powers rise, so the first hit is the smallest step that will do.
    for (int nPower = 1;; nPower *= 10)
        for (int nFactor : {1, 2, 5})
            if (nFactor * nPower * 5 >= nMax)
                return nFactor * nPower;
}

wxColour Shade(const wxColour& colour, double dFactor)
{
    // A factor from 0 up moves a channel that share of the way to white, one below 0 darkens it:
    // 58 becomes 107 at 0.25 and 46 at -0.2.
    const auto part = [dFactor](unsigned char c) {
        const double d = dFactor >= 0 ? c + (255 - c) * dFactor : c * (1 + dFactor);
        return static_cast<unsigned char>(std::clamp(d, 0.0, 255.0));
    };
    return wxColour(part(colour.Red()), part(colour.Green()), part(colour.Blue()));
}
}

CBarChart::CBarChart(wxWindow* pParent, wxWindowID nId, const wxPoint& pos, const wxSize& size)
    : wxWindow(pParent, nId, pos, size, wxFULL_REPAINT_ON_RESIZE | wxBORDER_NONE)
{
    // wxAutoBufferedPaintDC in OnPaint needs this style. Draw must then fill the whole area
    // itself, as no background is erased for it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    Bind(wxEVT_PAINT, &CBarChart::OnPaint, this);
}

void CBarChart::SetSeries(const std::vector<wxString>& names)
{
    m_series = names;
    // The rows of values are indexed by series, so old ones would end up under the wrong names.
    m_values.clear();
    Refresh();
}

void CBarChart::SetCategories(const std::vector<wxString>& names)
{
    m_categories = names;
    m_values.clear();
    Refresh();
}

void CBarChart::SetAxisNames(const wxString& strValueAxis, const wxString& strCategoryAxis)
{
    m_strValueAxis = strValueAxis;
    m_strCategoryAxis = strCategoryAxis;
    Refresh();
}

void CBarChart::SetValues(const std::vector<std::vector<int>>& values)
{
    // The shape is not checked against the series and categories. GetValue reads missing cells as
    // 0; surplus cells get no bar but still count towards the axis maximum.
    m_values = values;
    Refresh();
}

void CBarChart::ClearValues()
{
    m_values.clear();
    Refresh();
}

int CBarChart::GetValue(size_t nSeries, size_t nCategory) const
{
    if (nSeries >= m_values.size() || nCategory >= m_values[nSeries].size())
        return 0;
    return m_values[nSeries][nCategory];
}

wxColour CBarChart::SeriesColour(size_t nSeries)
{
    static const wxColour colours[] = {wxColour(58, 110, 180), wxColour(196, 64, 58), wxColour(90, 160, 60),
                                       wxColour(130, 80, 170)};
    // The colours repeat after the fourth: index 4 gets the colour of index 0.
    return colours[nSeries % std::size(colours)];
}

void CBarChart::Draw(wxDC& dc, const wxSize& size) const
{
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (size.x <= 0 || size.y <= 0)
        return;
    // Below a height of 308 the text is 13 pixels, from 308 it is 14 and from 330 on 15.
    const int nText = std::clamp(size.y / 22, kMinTextHeight, kMaxTextHeight);
    const wxFont font = ChartFont(nText);
    dc.SetFont(font);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const int nLine = dc.GetCharHeight();

    // The legend goes first because the plot's height depends on how many rows it took.
    const int nLegendHeight = DrawLegend(dc, size, nLine);

    // The value axis: from 0 to the multiple of its step that reaches the largest value.
    int nMaxValue = 0;
    for (const std::vector<int>& series : m_values)
        for (int nValue : series)
            nMaxValue = std::max(nMaxValue, nValue);
    const int nStep = AxisStep(std::max(nMaxValue, 1));
    // Rounds up to a whole step: a largest value of 37 with step 10 gives 40. With no values the
    // step and the maximum are both 1, so the divisions by nAxisMax never meet 0.
    const int nAxisMax = std::max(nStep, (nMaxValue + nStep - 1) / nStep * nStep);
    int nTickWidth = 0;
    for (int v = 0; v <= nAxisMax; v += nStep)
        nTickWidth = std::max(nTickWidth, dc.GetTextExtent(wxString::Format("%d", v)).x);

    const bool bCategoryLabels =
        std::any_of(m_categories.begin(), m_categories.end(), [](const wxString& s) { return !s.empty(); });
    wxRect plot;
    plot.x = kMargin + (m_strValueAxis.empty() ? 0 : nLine + 4) + nTickWidth + 4;
    plot.y = kMargin + nLine + 2; // room for the value over the tallest bar
    plot.width = std::max(1, size.x - kMargin - plot.x);
    const int nBelow = (bCategoryLabels ? nLine + 2 : 0) + (m_strCategoryAxis.empty() ? 0 : nLine + 2) + 2;
    plot.height = std::max(1, size.y - nLegendHeight - nBelow - plot.y);
    // GetBottom is the last row inside the plot, so the baseline lies one pixel below it.
    const int nBaseline = plot.GetBottom() + 1;

    // Grid lines and tick labels, then the axes over them.
    for (int v = 0; v <= nAxisMax; v += nStep)
    {
        // The product is taken in 64 bits, as a large value times the height can exceed an int. On
        // an axis to 40 over 200 pixels, 20 lies 100 pixels above the baseline.
        const int nY = nBaseline - static_cast<int>(static_cast<long long>(v) * plot.height / nAxisMax);
        dc.SetPen(wxPen(wxColour(225, 225, 225)));
        if (v > 0)
            dc.DrawLine(plot.x + 1, nY, plot.GetRight() + 1, nY);
        const wxString strTick = wxString::Format("%d", v);
        const wxSize tick = dc.GetTextExtent(strTick);
        dc.SetTextForeground(wxColour(64, 64, 64));
        dc.DrawText(strTick, plot.x - 4 - tick.x, nY - tick.y / 2);
    }
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(plot.x, plot.y, plot.x, nBaseline + 1);
    dc.DrawLine(plot.x, nBaseline, plot.GetRight() + 2, nBaseline);
    if (!m_strValueAxis.empty())
    {
        const wxSize name = dc.GetTextExtent(m_strValueAxis);
        dc.SetTextForeground(*wxBLACK);
        // Text turned by 90 degrees runs upwards from its starting point, so it starts half its
        // length below the plot's middle.
        dc.DrawRotatedText(m_strValueAxis, kMargin, plot.y + (plot.height + name.x) / 2, 90);
    }
    int nTextY = nBaseline + 3;
    // No categories count as one, which avoids a division by 0; DrawBars uses the same rule and
    // draws a single group.
    const size_t nCategories = std::max<size_t>(1, m_categories.size());
    const int nGroup = plot.width / static_cast<int>(nCategories);
    if (bCategoryLabels)
    {
        dc.SetTextForeground(*wxBLACK);
        for (size_t c = 0; c < m_categories.size(); ++c)
        {
            const wxSize label = dc.GetTextExtent(m_categories[c]);
            dc.DrawText(m_categories[c], plot.x + static_cast<int>(c) * nGroup + (nGroup - label.x) / 2, nTextY);
        }
        nTextY += nLine + 2;
    }
    if (!m_strCategoryAxis.empty())
    {
        const wxSize name = dc.GetTextExtent(m_strCategoryAxis);
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(m_strCategoryAxis, plot.x + (plot.width - name.x) / 2, nTextY);
    }

    DrawBars(dc, plot, nGroup, nAxisMax);
}

int CBarChart::DrawLegend(wxDC& dc, const wxSize& size, int nLine) const
{
    // The legend: one row or as many as its items need, centred, at the bottom.
    std::vector<std::vector<size_t>> legendRows(1);
    std::vector<int> rowWidths(1, 0);
    const auto ItemWidth = [&](size_t i) { return kLegendMark + 4 + dc.GetTextExtent(m_series[i]).x + 12; };
    for (size_t i = 0; i < m_series.size(); ++i)
    {
        // The check for an empty row lets an item wider than the window have a row to itself
        // instead of leaving a blank row before it.
        if (!legendRows.back().empty() && rowWidths.back() + ItemWidth(i) > size.x - 2 * kMargin)
        {
            legendRows.emplace_back();
            rowWidths.push_back(0);
        }
        legendRows.back().push_back(i);
        rowWidths.back() += ItemWidth(i);
    }
    // legendRows holds one empty row even without series, so the height is set to 0 for that case
    // here.
    const int nLegendHeight = m_series.empty() ? 0 : static_cast<int>(legendRows.size()) * (nLine + 2) + kMargin;
    int y = size.y - nLegendHeight + kMargin / 2;
    for (size_t nRow = 0; nRow < legendRows.size() && !m_series.empty(); ++nRow, y += nLine + 2)
    {
        int x = std::max(kMargin, (size.x - rowWidths[nRow]) / 2);
        for (size_t i : legendRows[nRow])
        {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(SeriesColour(i)));
            dc.DrawRectangle(x, y + (nLine - kLegendMark) / 2, kLegendMark, kLegendMark);
            dc.SetTextForeground(*wxBLACK);
            dc.DrawText(m_series[i], x + kLegendMark + 4, y);
            x += ItemWidth(i);
        }
    }
    return nLegendHeight;
}

void CBarChart::DrawBars(wxDC& dc, const wxRect& plot, int nGroup, int nAxisMax) const
{
    const int nBaseline = plot.GetBottom() + 1;
    const size_t nCategories = std::max<size_t>(1, m_categories.size());
    if (m_series.empty())
        return;
    const int nSeries = static_cast<int>(m_series.size());
    // With a group 120 wide and two series each bar gets 45 pixels, and the 30 left over are split
    // between both sides. The minimum of 2 keeps the width from going below 0 once the gaps are
    // taken off.
    const int nBar = std::max(2, nGroup * 3 / 4 / nSeries);
    for (size_t c = 0; c < nCategories; ++c)
    {
        const int nLeft = plot.x + static_cast<int>(c) * nGroup + (nGroup - nBar * nSeries) / 2;
        for (int s = 0; s < nSeries; ++s)
        {
            // A negative value is drawn and labelled as 0, since the axis starts there.
            const int nValue = std::max(0, GetValue(static_cast<size_t>(s), c));
            const int nHeight = static_cast<int>(static_cast<long long>(nValue) * plot.height / nAxisMax);
            // A gap of a pixel each side keeps neighbouring bars apart.
            const wxRect bar(nLeft + s * nBar + 1, nBaseline - nHeight, nBar - 2, nHeight);
            if (nHeight > 0)
                dc.GradientFillLinear(bar, Shade(SeriesColour(s), 0.25), Shade(SeriesColour(s), -0.2), wxEAST);
            const wxString strValue = wxString::Format("%d", nValue);
            const wxSize label = dc.GetTextExtent(strValue);
            dc.SetTextForeground(*wxBLACK);
            // A bar of 0 still gets its number, just above the baseline.
            dc.DrawText(strValue, bar.x + (bar.width - label.x) / 2, bar.y - label.y - 1);
        }
    }
}

void CBarChart::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc, GetClientSize());
}
