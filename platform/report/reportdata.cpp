#include "platform/report/reportdata.h"

#include "platform/data/clientdataset.h"
#include "platform/report/reportexpr.h"
#include "platform/report/reporttemplate.h"

namespace tarvik::report {

LinkRows::LinkRows(const ClientDataSet& ds) {
    columnCount_ = ds.FieldCount();
    for (int c = 0; c < columnCount_; ++c) {
        const QString name = ds.Fields(c).FieldName().toLower();
        if (!columns_.contains(name)) columns_.insert(name, c);
    }
    rowCount_ = ds.viewRowCount();
    cursor_ = ds.viewRowOfCursor();
    values_.reserve(size_t(rowCount_) * size_t(columnCount_));
    for (int r = 0; r < rowCount_; ++r)
        for (int c = 0; c < columnCount_; ++c)
            values_.push_back(ds.valueAt(r, ds.Fields(c)));
}

const LinkRows* ReportData::rows(const QString& linkName) const {
    auto it = links_.find(linkName.toLower());
    return it == links_.end() ? nullptr : it->get();
}

void ReportData::add(const QString& linkName, const ClientDataSet* dataSet) {
    if (!dataSet || links_.contains(linkName.toLower())) return;
    std::shared_ptr<const LinkRows>& rows = byDataSet_[dataSet];
    if (!rows) rows = std::make_shared<const LinkRows>(*dataSet);
    links_.insert(linkName.toLower(), rows);
}

QStringList ReportData::linksRead(const ReportTemplate& tmpl) {
    QStringList names;
    auto note = [&names](const QString& name) {
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive)) names << name;
    };
    auto noteReferences = [&note](const QString& text) {
        for (const QString& ref : TemplateText::fieldReferences(text))
            note(ref.section(u'.', 0, 0));
    };
    for (const Band& b : tmpl.bands) {
        note(b.dataLink);
        if (!b.condition.isEmpty()) noteReferences(u'[' + b.condition + u']');
        for (const ReportObject& o : b.objects)
            noteReferences(o.text);
    }
    return names;
}

} // namespace tarvik::report
