// The dashboard's bar chart as it paints: bar heights in proportion to the values over a shared
// baseline, in series order within each category, the values written over the bars, scaling
// with the window, and a value of 0 drawing no bar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "TorvikQuellbrook/reportpages/CBarChart.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

namespace
{
/// One bar as the pixels show it: its columns and its height above the baseline.
struct PaintedBar
{
    int m_nLeft;
    int m_nRight;
    int m_nHeight;
    wxColour m_colour;
};

bool IsDark(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 150;
}

// Bars are the only coloured pixels apart from the legend marks; text, axes and grid are grey.
bool IsColoured(const wxImage& image, int x, int y)
{
    const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
    return std::max({r, g, b}) - std::min({r, g, b}) > 30;
}

class CBarChartTest : public ShellWindowTest
{
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_pFrame = Track(new wxFrame(nullptr, wxID_ANY, "chart"));
        m_pChart = new CBarChart(m_pFrame, wxID_ANY);
    }

    wxImage Painted(const wxSize& size) const
    {
        wxBitmap bitmap(size.x, size.y, 24);
        {
            wxMemoryDC dc(bitmap);
            m_pChart->Draw(dc, size);
        }
        return bitmap.ConvertToImage();
    }

    /// The category axis: the row with the longest run of dark pixels.
    static int Baseline(const wxImage& image)
    {
        int nBest = -1, nBestRun = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
        {
            int nRun = 0;
            for (int x = 0; x < image.GetWidth(); ++x)
            {
                nRun = IsDark(image, x, y) ? nRun + 1 : 0;
                if (nRun > nBestRun)
                {
                    nBestRun = nRun;
                    nBest = y;
                }
            }
        }
        return nBest;
    }

    /// The bars standing on the baseline, left to right.
    static std::vector<PaintedBar> Bars(const wxImage& image)
    {
        const int nBase = Baseline(image);
        std::vector<PaintedBar> bars;
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            if (!IsColoured(image, x, nBase - 1))
                continue;
            int nRight = x;
            while (nRight + 1 < image.GetWidth() && IsColoured(image, nRight + 1, nBase - 1))
                ++nRight;
            const int nMiddle = (x + nRight) / 2;
            int nHeight = 0;
            while (nBase - 1 - nHeight >= 0 && IsColoured(image, nMiddle, nBase - 1 - nHeight))
                ++nHeight;
            bars.push_back({x, nRight, nHeight,
                            wxColour(image.GetRed(nMiddle, nBase - 1), image.GetGreen(nMiddle, nBase - 1),
                                     image.GetBlue(nMiddle, nBase - 1))});
            x = nRight;
        }
        return bars;
    }

    /// Whether some dark pixel (a value's text) lies just over the bar.
    static bool HasLabelOver(const wxImage& image, const PaintedBar& bar)
    {
        const int nTop = Baseline(image) - bar.m_nHeight;
        for (int y = std::max(0, nTop - 20); y < nTop; ++y)
            for (int x = bar.m_nLeft; x <= bar.m_nRight; ++x)
                // Small text is drawn smoothed: any grey darker than the middle is ink.
                if (!IsColoured(image, x, y) && image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 384)
                    return true;
        return false;
    }

    wxFrame* m_pFrame = nullptr;
    CBarChart* m_pChart = nullptr;
};

/// Whether two colours have about the same hue, whatever the shading at that column.
bool SameHue(const wxColour& a, const wxColour& b)
{
    const auto Hue = [](const wxColour& c) {
        wxImage::RGBValue rgb(c.Red(), c.Green(), c.Blue());
        return wxImage::RGBtoHSV(rgb).hue * 360.0;
    };
    const double dDiff = std::abs(Hue(a) - Hue(b));
    return std::min(dDiff, 360.0 - dDiff) < 20.0;
}
} // namespace

TEST_F(CBarChartTest, BarHeightsFollowTheValuesOnOneScaleAndCarryTheirValues)
{
    m_pChart->SetSeries({"Last 30 days", "Last 60 days", "Last 90 days"});
    m_pChart->SetCategories({""});
    m_pChart->SetValues({{40}, {20}, {10}});
    const wxImage image = Painted(wxSize(400, 300));
    const std::vector<PaintedBar> bars = Bars(image);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_GT(bars[0].m_nHeight, 100);
    EXPECT_NEAR(bars[1].m_nHeight * 2, bars[0].m_nHeight, 2);
    EXPECT_NEAR(bars[2].m_nHeight * 4, bars[0].m_nHeight, 4);
    for (size_t i = 0; i < bars.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(SameHue(bars[i].m_colour, CBarChart::SeriesColour(i)));
        EXPECT_TRUE(HasLabelOver(image, bars[i]));
        EXPECT_GT(bars[i].m_nRight - bars[i].m_nLeft, 10);
    }
    // The tallest bar stays below the top, with room for its value.
    EXPECT_GT(Baseline(image) - bars[0].m_nHeight, 12);

    // Twice the window: twice the bars.
    const std::vector<PaintedBar> large = Bars(Painted(wxSize(800, 600)));
    ASSERT_EQ(large.size(), 3u);
    EXPECT_NEAR(large[0].m_nHeight, 2 * bars[0].m_nHeight, bars[0].m_nHeight / 5);
    EXPECT_GT(large[0].m_nRight - large[0].m_nLeft, bars[0].m_nRight - bars[0].m_nLeft);
}

TEST_F(CBarChartTest, GroupsOfEachCategoryHoldTheSeriesInOrderAndZeroDrawsNoBar)
{
    m_pChart->SetSeries({"Set Password", "Disable", "Move", "Delete"});
    m_pChart->SetCategories({"7", "15", "30"});
    m_pChart->SetAxisNames("No of Accounts", "Last Days");
    // Set Password 1, 2, 4; Disable 0, 3, 3; Move 0, 0, 5; Delete 2, 2, 6.
    m_pChart->SetValues({{1, 2, 4}, {0, 3, 3}, {0, 0, 5}, {2, 2, 6}});
    const wxImage image = Painted(wxSize(500, 400));
    const std::vector<PaintedBar> bars = Bars(image);
    // Left to right, the zeros standing for no bar.
    const int values[] = {1, 2, 2, 3, 2, 4, 3, 5, 6};
    const size_t seriesOfBar[] = {0, 3, 0, 1, 3, 0, 1, 2, 3};
    ASSERT_EQ(bars.size(), std::size(values));
    const double dUnit = bars.back().m_nHeight / 6.0;
    for (size_t i = 0; i < bars.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(bars[i].m_nHeight, values[i] * dUnit, 2.0);
        EXPECT_TRUE(SameHue(bars[i].m_colour, CBarChart::SeriesColour(seriesOfBar[i])));
    }
    // The groups stand apart: more room between category 7's last bar and 15's first than a bar is wide.
    EXPECT_GT(bars[2].m_nLeft - bars[1].m_nRight, bars[1].m_nRight - bars[1].m_nLeft);

    // Cleared, nothing stands on the baseline.
    m_pChart->ClearValues();
    EXPECT_TRUE(Bars(Painted(wxSize(500, 400))).empty());
}

TEST_F(CBarChartTest, AtTheSmallestPanelSizeEveryBarAndTheLegendStillShow)
{
    // About what an inactive panel's chart gets in the smallest frame.
    m_pChart->SetSeries({"Last 30 days", "Last 60 days", "Last 90 days"});
    m_pChart->SetCategories({""});
    m_pChart->SetValues({{12}, {7}, {3}});
    const wxImage image = Painted(wxSize(230, 150));
    const std::vector<PaintedBar> bars = Bars(image);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_GT(bars[2].m_nHeight, 5);
    for (const PaintedBar& bar : bars)
        EXPECT_TRUE(HasLabelOver(image, bar));
    // The legend wraps rather than running off: its marks all lie inside, below the baseline.
    int nMarks = 0;
    const int nBase = Baseline(image);
    for (int y = nBase + 2; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (IsColoured(image, x, y) && (x == 0 || !IsColoured(image, x - 1, y)) &&
                (y == 0 || !IsColoured(image, x, y - 1)))
                ++nMarks;
    EXPECT_EQ(nMarks, 3);
}
