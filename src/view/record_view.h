// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "assess/profile.h"
#include "chart/record_chart.h"
#include "chart/trend_chart.h"
#include "record_view_host.h"
#include "tables/record_tables.h"
#include "tables/statistics.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QPushButton;
class QTabBar;
class QTableView;

namespace kelvo {

class RecordTableModel;
class TextTableModel;

// The record view: the control column on the left, the record and summary tables and the trend
// chart, showing one display-sample set.
// What the form's controls are and where the view keeps each (the table is in record_view.cpp).
enum class FormKind { Group, Button, Radio, Check, Label, Combo, Separator, Frame };
enum class FormSlot {
    None,
    Download,
    AlarmRecords,
    AllRecords,
    Celsius,
    Fahrenheit,
    Horizontal,
    Vertical,
    ShowList,
    ShowTrend,
    TimeZoom,
    ValueZoom,
    NodeTag,
    Legend
};

// The arrangement of tables and chart, as stored in TrendPos.
inline constexpr int kHorizontal = 0;
inline constexpr int kVertical = 1;

class RecordView : public QWidget {
    Q_OBJECT

public:
    explicit RecordView(RecordViewHost& host, QWidget* parent = nullptr);
    ~RecordView() override;

signals:
    // The records the figures are of changed: another set, or the time window.
    void recordsChanged();

public:
    // Registers with the host and sets everything up. False (after the warning) when a record
    // view exists already; this one is then of no use and goes away.
    bool OnInitialUpdate();
    // The refresh after a download or an opened file. The set must outlive the view's use of it.
    void ShowSampleSet(const DisplaySampleSet* set);
    void CopyTrendToClipboard();
    void ArrangeView();
    // The CO2 levels the statistics count the time above, besides the logger's alarm value.
    void SetCo2Thresholds(std::vector<int> levels);
    // The mean kinetic temperature's activation energy over the gas constant, in kelvin.
    void SetMktActivation(double kelvin);
    // A time window of the records (both ends inclusive, on the logger's clock): shaded on the
    // chart, its statistics beside the whole set's, offered to the exports. A chart drag or the
    // From/To bar sets it too.
    void SetTimeWindow(std::uint32_t from, std::uint32_t to);
    void ClearTimeWindow();
    bool HasTimeWindow() const { return hasWindow_; }
    std::uint32_t WindowFrom() const { return windowFrom_; }
    std::uint32_t WindowTo() const { return windowTo_; }
    // The From/To bar over the chart's top edge, for typing a window.
    void ShowWindowBar(bool show);
    // Brings a span of the records into the chart's view, a little beside it on each side, with
    // the cursor on its first record; the time window stays as it is. With `fittedCo2`, a model
    // fitted to the span's CO2 is drawn over it as a dashed line (until other records show).
    void ShowSpanOnChart(std::uint32_t from, std::uint32_t to,
                         const std::function<double(std::uint32_t)>& fittedCo2 = {});
    // Off by default: the value axes as the Y-Axis list sets them.
    void SetFitValuesToVisible(bool fit);
    // Notes on the records' timeline (on the logger's clock), drawn on the chart with their text
    // on hover; kept until others are given (none for a file outside the archive).
    struct TimelineNote {
        std::uint32_t from = 0, to = 0;
        std::string text;
    };
    void SetTimelineNotes(std::vector<TimelineNote> notes);
    const std::vector<TimelineNote>& TimelineNotes() const { return notes_; }
    QWidget* WindowBar() const { return windowBar_; }

    // How far down the form's controls reach (the legend's frame and its curve boxes last): a
    // view shorter than this cuts them.
    int ControlsBottom() const;
    // The chart's height ArrangeView gives a view of this height (0 where no chart shows).
    int ChartHeightFor(int viewHeight) const;
    // The least height of the view, at most `viewHeight`, at which the chart keeps `share` of the
    // height it has at `viewHeight` and the controls stay whole.
    int LeastHeightKeepingChart(int viewHeight, double share) const;

    // --- what tests and the host look at ---
    TrendChart* Chart() const { return chart_; }
    QTableView* RecordList() const { return recordList_; }
    QTableView* SummaryList() const { return summaryList_; }
    // The figures' tables, computed first where they have not been for the records shown.
    QTableView* StatisticsList() {
        EnsureStatistics();
        return statsList_;
    }
    QTableView* LevelsList() {
        EnsureStatistics();
        return levelsList_;
    }
    QTableView* WindowStatisticsList() {
        EnsureStatistics();
        return windowList_;
    }
    QTableView* HealthList() {
        EnsureStatistics();
        return healthList_;
    }
    // The sensor health checks' thresholds and timetable (a profile's); the defaults until set.
    void SetHealthProfile(const Profile& profile);
    // How often the statistics were computed: they are when their tab shows, not before.
    int StatisticsComputed() const { return statisticsComputed_; }
    QTabBar* PanelTabs() const { return panelTabs_; }
    enum PanelTab { kSummaryTab, kStatisticsTab, kLevelsTab, kHealthTab, kWindowTab };
    TextTable RecordTable() const;  // every cell: made when asked
    const TextTable& SummaryTable() const;
    QComboBox* TimeZoomList() const { return timeZoom_; }
    QComboBox* ValueZoomList() const { return valueZoom_; }
    QCheckBox* CurveBox(int k) const { return curveBoxes_[static_cast<std::size_t>(k)]; }
    QCheckBox* ListBox() const { return showListBox_; }
    QCheckBox* TrendBox() const { return showTrendBox_; }
    QPushButton* DownloadButton() const { return downloadButton_; }
    QButtonGroup* FilterGroup() const { return filterGroup_; }
    QButtonGroup* UnitGroup() const { return unitGroup_; }
    QButtonGroup* ArrangementGroup() const { return arrangementGroup_; }
    QRect PlaceholderRect() const { return placeholder_; }
    int ShownCount() const { return shownCount_; }
    const std::string& TitleText() const { return titleText_; }
    TemperatureUnit Unit() const { return unit_; }

    // --- what the exports are made of ---
    // The set shown; null before the first.
    const DisplaySampleSet* SampleSet() const { return sampleSet_; }
    // Counts the sets shown, so that a choice made for one can tell it is not for the next.
    std::uint64_t SetsShown() const { return setsShown_; }
    RecordFilter Filter() const { return filter_; }
    const std::vector<int>& Co2Thresholds() const { return co2Thresholds_; }
    double MktActivation() const { return mktActivation_; }
    const std::array<bool, kCurveCount>& CurvesShown() const { return curveChecked_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildForm();
    void ShowWindowInBar();
    void MeasureRecordCells();
    void FitRecordColumns();
    void SetTimeInTwoLines(bool two);
    void Keep(FormSlot slot, QWidget* widget);
    void SetUpChart();
    void ShowState();
    void FillView(RecordFilter filter);
    void ClearView();
    bool AnyCurveShown(const std::array<bool, kCurveCount>& checked) const;
    void OnCurveCheck(int curve, bool checked);
    void ShowCurves();
    void ApplyTimeZoom();
    void ApplyValueZoom();
    void ApplyCurveRanges(float factor, GridStep grid);
    void SetCurveRanges(TrendModel& model, float factor, GridStep grid) const;
    void UpdateViewTitle();
    void EnableZoomControls(bool enable);
    // The curves' names in the window's language and its decimal mark, as the tables show them.
    void NameCurves(TrendModel& m) const;
    int LegendPitch() const;

    void OnArrangement(int arrangement);
    void OnListTrend(bool showList, bool showTrend);
    void OnNodeTag(bool on);
    void OnFilter(int filter);
    void OnUnit(int unit);
    // The records or their window changed: the figures are computed again at once where their
    // tab shows, else when it is first chosen.
    void RefreshStatistics();
    void FitTabs(int width);
    void EnsureStatistics();
    void ArrangePanel();
    void FitPanel();
    void OnRecordDoubleClicked(const QModelIndex& index);
    void OnChartNotify(int sample);
    void OnChartSelection(int first, int last);
    void OnChartWindow(int first, int count);
    void DropCustomZoom();
    void OnChartMenu(const QPoint& at);
    void FitValuesToVisible();
    void BuildWindowBar();
    void PlaceWindowBar();
    void ShadeTimeWindow();

    RecordViewHost& host_;
    QFont viewFont_;
    QFont formFont_;

    QPushButton* downloadButton_ = nullptr;
    QButtonGroup* filterGroup_ = nullptr;
    QButtonGroup* unitGroup_ = nullptr;
    QButtonGroup* arrangementGroup_ = nullptr;
    QCheckBox* showListBox_ = nullptr;
    QCheckBox* showTrendBox_ = nullptr;
    QCheckBox* nodeTagBox_ = nullptr;
    QComboBox* timeZoom_ = nullptr;
    QComboBox* valueZoom_ = nullptr;
    QFrame* legendFrame_ = nullptr;
    std::array<QCheckBox*, kCurveCount> curveBoxes_{};
    QRect placeholder_;
    QTableView* recordList_ = nullptr;
    QTableView* summaryList_ = nullptr;
    // The panel in the summary's place: a tab each for the summary, the statistics per channel,
    // per CO2 level, the sensor's health, and the statistics of the time window.
    QTabBar* panelTabs_ = nullptr;
    class TabSpaceStyle* tabStyle_ = nullptr;          // the tabs' own, a child
    int fittedTabsWidth_ = -1, fittedTabsShown_ = -1;  // what the tabs were last fitted to
    QTableView* statsList_ = nullptr;
    QTableView* levelsList_ = nullptr;
    QTableView* windowList_ = nullptr;
    QTableView* healthList_ = nullptr;
    TextTableModel* healthModel_ = nullptr;
    Profile healthProfile_;
    std::vector<TimelineNote> notes_;
    void MarkNotes(TrendModel& model) const;
    TextTableModel* statsModel_ = nullptr;
    TextTableModel* levelsModel_ = nullptr;
    TextTableModel* windowModel_ = nullptr;
    std::vector<int> co2Thresholds_{std::begin(kDefaultCo2Thresholds),
                                    std::end(kDefaultCo2Thresholds)};
    double mktActivation_ = kDefaultActivationOverR;
    RecordTableModel* recordModel_ = nullptr;
    // The widest cell of each record column, measured once per fill, for FitRecordColumns.
    std::vector<int> recordCellWidths_;
    int twoLineTimeWidth_ = 0;  // the time column's, with the date over the time
    TextTableModel* summaryModel_ = nullptr;
    TrendChart* chart_ = nullptr;

    // View state.
    int arrangement_ = 0;
    bool statisticsStale_ = false;
    int statisticsComputed_ = 0;
    bool showList_ = true;
    bool showTrend_ = true;
    bool nodeTag_ = false;
    std::array<bool, kCurveCount> curveChecked_{true, true, false, true};
    TemperatureUnit unit_ = Celsius;
    RecordFilter filter_ = AllRecords;
    int kind_ = kDevType;
    int curveCount_ = 0;
    const DisplaySampleSet* sampleSet_ = nullptr;
    int sampleCount_ = 0;
    std::array<CurveRange, kCurveCount> curveRanges_{};
    // The display values of the rows the table shows, as the last fill made them.
    std::vector<CurveValues> shownValues_;
    TemperatureUnit shownValuesUnit_ = Celsius;
    bool shownValuesAll_ = false;
    float timeSpan_ = 10;
    int shownCount_ = 0;
    std::uint64_t setsShown_ = 0;
    AlarmFlags alarms_;
    std::string titleText_;
    bool initialised_ = false;
    // The selected time window.
    bool hasWindow_ = false;
    bool fitValues_ = false;
    std::uint32_t windowFrom_ = 0, windowTo_ = 0;
    QWidget* windowBar_ = nullptr;
    QDateTimeEdit* fromEdit_ = nullptr;
    QDateTimeEdit* toEdit_ = nullptr;
};

}  // namespace kelvo
