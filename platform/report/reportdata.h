#pragma once

// The rows a report reads, taken from its datasets at one moment: the moment the preview is asked
// for. A print routine often filters, sorts or moves the cursor of a shared dataset just for the
// print and puts it back right after; the pages laid out later (the rest of the preview, a new
// page setup, the print, the PDF file) still show what was asked for, because they read these
// rows and not the dataset.

#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace tarvik {
class ClientDataSet;
}

namespace tarvik::report {

class ReportTemplate;

// One dataset's visible rows in their order (those that pass its filter, in its index order),
// every field's value, and the row the cursor stood on.
class LinkRows {
  public:
    explicit LinkRows(const ClientDataSet& dataSet);

    int rowCount() const { return rowCount_; }
    int cursorRow() const { return cursor_; } // -1 when none
    int column(const QString& fieldName) const { return columns_.value(fieldName.toLower(), -1); }
    QVariant value(int row, int column) const {
        if (row < 0 || row >= rowCount_ || column < 0 || column >= columnCount_) return {};
        return values_[size_t(row) * size_t(columnCount_) + size_t(column)];
    }

  private:
    QHash<QString, int> columns_; // lower-case field name -> column
    std::vector<QVariant> values_; // row by row
    int columnCount_ = 0;
    int rowCount_ = 0;
    int cursor_ = -1;
};

// The rows of every link a template reads, by the link's name (lower case). Links that share a
// dataset share its rows.
class ReportData {
  public:
    // The rows of the link, null when it was not taken.
    const LinkRows* rows(const QString& linkName) const;
    void add(const QString& linkName, const ClientDataSet* dataSet);

    // The link names a template reads: its data bands' links and the links its texts and group
    // conditions name as link.field.
    static QStringList linksRead(const ReportTemplate& tmpl);

  private:
    QHash<QString, std::shared_ptr<const LinkRows>> links_;
    QHash<const ClientDataSet*, std::shared_ptr<const LinkRows>> byDataSet_;
};

} // namespace tarvik::report
