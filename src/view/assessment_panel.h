// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "assess/assessment.h"
#include "tables/text_table.h"

class QComboBox;
class QLabel;
class QSplitter;
class QTabWidget;
class QTableView;

namespace kelvo {

class TextTableModel;

// The mean CO2 of each weekday (rows, Monday first) and hour (columns), coloured by level.
class Co2HeatMapView : public QWidget {
    Q_OBJECT

public:
    explicit Co2HeatMapView(QWidget* parent = nullptr);
    void SetMap(const Co2HeatMap& map);
    const Co2HeatMap& Map() const { return map_; }
    QSize sizeHint() const override { return {520, 190}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The mean of the cell under the mouse, where the cells are too small for their numbers.
    bool event(QEvent* event) override;

private:
    // Where the cells are: the weekday labels' width, the hour labels' height.
    int LabelWidth() const;
    int LabelHeight() const;

    Co2HeatMap map_{};
    bool empty_ = true;
};

// The assessment beside the statistics: the profile chooser, a line per criterion, and the
// days, excursions, decays and weekday-hour map. It shows what it is given; choosing a profile
// or a decay is told to the program around it.
class AssessmentPanel : public QWidget {
    Q_OBJECT

public:
    explicit AssessmentPanel(QWidget* parent = nullptr);

    // The profiles to choose from: id and shown title; `current` selected (nothing told).
    void SetProfiles(const std::vector<std::pair<std::string, std::string>>& profiles,
                     const std::string& current);
    void ShowAssessment(const Assessment& assessment);
    // Nothing to judge, or why the profile cannot be read.
    void ShowMessage(const QString& text);

    // --- what tests look at ---
    QComboBox* ProfileList() const { return profiles_; }
    QLabel* VerdictLabel() const { return verdict_; }
    QTableView* CriteriaList() const { return criteria_; }
    QTableView* DayList() const { return days_; }
    QTableView* ExcursionList() const { return excursions_; }
    QTableView* AlarmList() const { return alarms_; }
    QTableView* DecayList() const { return decays_; }
    QSplitter* Body() const { return body_; }
    Co2HeatMapView* HeatMap() const { return heatMap_; }

signals:
    void profileChosen(const QString& id);
    // A decay to bring into the chart's view, with its fit.
    void decayChosen(const kelvo::DecayFit& fit);

private:
    void ShowTable(QTableView* view, TextTableModel* model, const TextTable& table);
    // The tabs get the width of their widest table where the panel has it, until the user moves
    // the splitter.
    void ShareWidth();
    void resizeEvent(QResizeEvent* event) override;

    QComboBox* profiles_ = nullptr;
    QLabel* verdict_ = nullptr;
    QTableView* criteria_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QSplitter* body_ = nullptr;
    bool userShared_ = false;
    std::map<const QTableView*, int> columnsWidth_;  // what each tab's table needs, measured
    QTableView* days_ = nullptr;
    QTableView* excursions_ = nullptr;
    QTableView* alarms_ = nullptr;
    QTableView* decays_ = nullptr;
    Co2HeatMapView* heatMap_ = nullptr;
    TextTableModel* criteriaModel_ = nullptr;
    TextTableModel* daysModel_ = nullptr;
    TextTableModel* excursionsModel_ = nullptr;
    TextTableModel* alarmsModel_ = nullptr;
    TextTableModel* decaysModel_ = nullptr;
    std::vector<DecayFit> decayFits_;
};

}  // namespace kelvo
