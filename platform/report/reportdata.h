#pragma once

// The rows a report reads, taken from its datasets at one moment: the moment the preview is asked
// for. A print routine often filters, sorts or moves the cursor of a shared dataset just for the
// print and puts it back right after; the pages laid out later (the rest of the preview, a new
// page setup, the print, the PDF file) still show what was asked for, because they read these
// rows and not the dataset.

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace tarvik {
class ClientDataSet;
}

namespace tarvik::report {

class ReportTemplate;

// One dataset's visible rows in their order (those that pass its filter, in its index order), the
// values of the fields named (lower case; all fields without names), and the row the cursor stood
// on. Only what a template names is read: a calculated field is computed for no row it does not print.
class LinkRows {
  public:
    explicit LinkRows(const ClientDataSet& dataSet, const QSet<QString>* fieldNames = nullptr);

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

// What a template reads: the links of its data bands and the links its texts and group conditions
// name as link.field; and every name its texts, conditions and key fields hold (lower case), among
// them the fields it prints.
struct TemplateReads {
    explicit TemplateReads(const ReportTemplate& tmpl);
    QStringList links;
    QSet<QString> names;
};

// The rows of every link a template reads, by the link's name (lower case). Links that share a
// dataset share its rows.
class ReportData {
  public:
    // The rows of the link, null when it was not taken.
    const LinkRows* rows(const QString& linkName) const;
    // Takes the rows of the dataset for the link, with the fields among names.
    void add(const QString& linkName, const ClientDataSet* dataSet, const QSet<QString>& names);

  private:
    QHash<QString, std::shared_ptr<const LinkRows>> links_;
    QHash<const ClientDataSet*, std::shared_ptr<const LinkRows>> byDataSet_;
};

} // namespace tarvik::report
