/*
 * Supplies what the printed documents share: reading contract and dealer values as text,
 * formatting numbers and dates, checking that printing may start, and two wrappers for the output.
 * WordDocument fills a template, saves it to the desktop and opens it; ReportDocument fills a
 * report and hands it to a preview. Both expect open() to succeed first, then the values, then the
 * final save or show.
 */
#include "contracts/xshtdydoc.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/reporthost.h"
#include "platform/data/clientdataset.h"
#include "platform/office/docxtemplate.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "platform/win/system.h"

#include <QDir>
#include <QFile>

namespace tarvik::printdoc {

namespace docshared {

QString trimmedText(ClientDataSet* ds, const char* field) {
    if (!ds || !ds->Active() || ds->IsEmpty()) return QString();
    Field* f = ds->FindField(QString::fromLatin1(field));
    return f ? f->AsString().trimmed() : QString();
}

} // namespace docshared
using namespace docshared;

QString Contract(const char* field) {
    return trimmedText(dm->cds_xsht, field);
}

// Blank or non-numeric text counts as 0, so sums can be formed without testing each column.
double ContractAmount(const char* field) {
    bool ok = false;
    const double v = Contract(field).toDouble(&ok);
    return ok ? v : 0;
}

QString Dealer(const char* field) {
    return trimmedText(dm->cds_dwgk, field);
}

// Rounding leftovers print as a plain zero: 0.1 + 0.2 - 0.3 leaves about 5.6e-17, which gives "0".
// Fifteen digits hide similar noise elsewhere, and 1234.50 prints as "1234.5".
QString GeneralNumber(double value) {
    if (qAbs(value) < 1e-12) return QStringLiteral("0");
    return QString::number(value, 'g', 15);
}

// Cuts by position: "20240315" gives 2024, 03 and 15. The part 'h' expects a time instead, so
// "143000" gives 14. Text that is too short gives an empty part.
QString DatePart(const QString& text, char part) {
    switch (part) {
    case 'y': return text.mid(0, 4);
    case 'm': return text.mid(4, 2);
    case 'd': return text.mid(6, 2);
    case 'h': return text.mid(0, 2);
    default: return text;
    }
}

// Empty text yields "--", so a caller that wants a blank must test for it first.
QString DashedDate(const QString& text) {
    return DatePart(text, 'y') + u'-' + DatePart(text, 'm') + u'-' + DatePart(text, 'd');
}

bool ContractReady() {
    ClientDataSet* c = dm->cds_xsht;
    return c->Active() && !c->IsEmpty();
}

bool ContractConfirmed() {
    // Compared as text: "1" and "2" pass, while "0" and an empty status do not.
    if (Contract("zt") >= QLatin1String("1")) return true;
    MessageBox(S("该销售合同还未确认,不能打印."), S("提示"), MsgIcon::Information);
    return false;
}

void TellNothing(const QString& text) {
    MessageBox(text, S("提示"), MsgIcon::Information);
}

QString TemplateFile(const QString& relative) {
    return QDir(GetExeDir()).filePath(relative);
}

bool TemplateFound(const QString& file) {
    if (QFile::exists(file)) return true;
    MessageBox(S("未找到模板文件,请联系管理员!"), S("错误"), MsgIcon::Error);
    return false;
}

// --- WordDocument

WordDocument::WordDocument() : doc_(std::make_unique<DocxTemplate>()) {}
WordDocument::~WordDocument() = default;

bool WordDocument::open(const QString& relativeTemplate) {
    const QString file = TemplateFile(relativeTemplate);
    if (!TemplateFound(file)) return false;
    QString error;
    if (doc_->open(file, &error)) return true;
    ShowError(error);
    return false;
}

void WordDocument::set(const QString& name, const QString& value) {
    doc_->setValue(name, value);
}

void WordDocument::contract(const char* placeholder, const char* field) {
    set(QString::fromLatin1(placeholder), Contract(field ? field : placeholder));
}

void WordDocument::dealer(const char* placeholder, const char* field) {
    set(QString::fromLatin1(placeholder), Dealer(field));
}

// With the name rq and the value "20240315" this fills rq-y, rq-m and rq-d with 2024, 03 and 15.
void WordDocument::dateParts(const char* name, const char* field) {
    const QString value = Contract(field ? field : name);
    const QString base = QString::fromLatin1(name);
    for (char part : {'y', 'm', 'd'})
        set(base + u'-' + QLatin1Char(part), DatePart(value, part));
}

bool WordDocument::saveAndShow(const QString& title) {
    const QString folder = DesktopDir.isEmpty() ? GetDesktopDir() : DesktopDir;
    // The customer name may contain characters a file name cannot have, hence SafeFileName. The
    // same title and customer give the same path again.
    const QString target = QDir(folder).filePath(title + u'(' + SafeFileName(Contract("yhmc")) + u')' +
                                                 QStringLiteral(".docx"));
    QString error;
    if (!doc_->saveAs(target, &error)) {
        ShowError(error);
        return false;
    }
    ShellOpen(target);
    return true;
}

// --- ReportDocument

ReportDocument::ReportDocument() = default;

ReportDocument::~ReportDocument() = default;

bool ReportDocument::open(const QString& templateName, bool grid) {
    host_ = std::make_unique<Treportf>();
    grid_ = grid;
    if (grid ? host_->LoadGridReport(templateName) : host_->LoadReport(templateName)) return true;
    // Dropping the host makes later set and hideBand calls do nothing.
    host_.reset();
    return false;
}

void ReportDocument::set(const QString& name, const QString& value) {
    if (!host_) return;
    if (grid_)
        host_->RMGridReport1->SetVariable(name, value);
    else
        host_->SetVariable(name, value);
}

void ReportDocument::setDealerVariables() {
    // Left is the variable in the report, right the dealer column; the names differ in places, as
    // with dwdh and lxrdh.
    const std::pair<const char*, const char*> vars[] = {{"jxsmc", "jxsmc"}, {"dwdz", "dz"},  {"dwdh", "lxrdh"},
                                                        {"dwcz", "cz"},     {"dwyb", "yb"},  {"khh", "khyh"},
                                                        {"zh", "zh"}};
    for (const auto& v : vars)
        set(QString::fromLatin1(v.first), Dealer(v.second));
}

void ReportDocument::hideBand(const QString& name) {
    if (host_) host_->SetBandVisible(name, false);
}

QWidget* ReportDocument::show() {
    // The preview takes over the host, so variables and bands must be set before this call.
    return grid_ ? ShowGridReportPreview(std::move(host_)) : ShowReportPreview(std::move(host_));
}

} // namespace tarvik::printdoc
