/*
 * Copies dataset rows into plain tables and works out beforehand what to copy. TemplateReads scans
 * a template's texts for link and field names; ReportData::add() then builds one LinkRows per
 * dataset from those names, and rows() finds it by link in any letter case. The tables are const
 * once built, so several links can hold the same one.
 */
#include "platform/report/reportdata.h"

#include "platform/data/clientdataset.h"
#include "platform/report/reportexpr.h"
#include "platform/report/reporttemplate.h"

#include <QRegularExpression>

namespace tarvik::report {

// Columns are numbered in the order their fields are accepted, and a second field of the same name
// is skipped. Values lie row after row: with 3 columns, row 2, column 1 is at index 7.
LinkRows::LinkRows(const ClientDataSet& ds, const QSet<QString>* fieldNames) {
    std::vector<const Field*> fields;
    for (int c = 0; c < ds.FieldCount(); ++c) {
        const QString name = ds.Fields(c).FieldName().toLower();
        if (columns_.contains(name) || (fieldNames && !fieldNames->contains(name))) continue;
        columns_.insert(name, int(fields.size()));
        fields.push_back(&ds.Fields(c));
    }
    columnCount_ = int(fields.size());
    rowCount_ = ds.viewRowCount();
    cursor_ = ds.viewRowOfCursor();
    values_.reserve(size_t(rowCount_) * size_t(columnCount_));
    for (int r = 0; r < rowCount_; ++r)
        for (const Field* f : fields)
            values_.push_back(ds.valueAt(r, *f));
}

const LinkRows* ReportData::rows(const QString& linkName) const {
    auto it = links_.find(linkName.toLower());
    return it == links_.end() ? nullptr : it->get();
}

void ReportData::add(const QString& linkName, const ClientDataSet* dataSet, const QSet<QString>& names) {
    if (!dataSet || links_.contains(linkName.toLower())) return;
    // The first link taken for a dataset decides which columns the shared copy has, so calls for
    // one dataset must pass the same names.
    std::shared_ptr<const LinkRows>& rows = byDataSet_[dataSet];
    if (!rows) rows = std::make_shared<const LinkRows>(*dataSet, &names);
    links_.insert(linkName.toLower(), rows);
}

TemplateReads::TemplateReads(const ReportTemplate& tmpl) {
    auto noteLink = [this](const QString& name) {
        if (!name.isEmpty() && !links.contains(name, Qt::CaseInsensitive)) links << name;
    };
    // Every word and every quoted text: more than the expressions name, never less.
    static const QRegularExpression word(QStringLiteral("[\\w#]+|\"([^\"]*)\""));
    // Orders."Unit Price" adds orders and unit price, without the quotes.
    auto noteNames = [this](const QString& text) {
        for (auto it = word.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            names.insert((m.hasCaptured(1) ? m.captured(1) : m.captured(0)).toLower());
        }
    };
    auto noteText = [&](const QString& text) {
        for (const QString& ref : TemplateText::fieldReferences(text))
            noteLink(ref.section(u'.', 0, 0));
        noteNames(text);
    };
    for (const Band& b : tmpl.bands) {
        noteLink(b.dataLink);
        // A condition is written without brackets, but fieldReferences() looks only inside them.
        if (!b.condition.isEmpty()) noteText(u'[' + b.condition + u']');
        noteNames(b.masterFields + u';' + b.detailFields);
        for (const ReportObject& o : b.objects)
            noteText(o.text);
    }
}

} // namespace tarvik::report
