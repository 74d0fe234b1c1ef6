// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The yardstick for start-up: a bare Qt Widgets program that shows a table of N rows (7 columns
// of short texts, like the record list) and saves a screenshot, then exits. Usage: N PNG.
#include <QAbstractTableModel>
#include <QApplication>
#include <QMainWindow>
#include <QTableView>
#include <cstdlib>

namespace {

class Rows : public QAbstractTableModel {
public:
    explicit Rows(int count) : count_(count) {}
    int rowCount(const QModelIndex& = QModelIndex()) const override { return count_; }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 7; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return QString("%1.%2").arg(index.row()).arg(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
        return QString("Column %1").arg(section);
    }

private:
    int count_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    Rows rows(std::atoi(argv[1]));
    QMainWindow window;
    auto* table = new QTableView(&window);
    table->setModel(&rows);
    window.setCentralWidget(table);
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    return window.grab().save(argv[2], "PNG") ? 0 : 1;
}
