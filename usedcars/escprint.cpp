/*
 * Writes a Word document from the current record of dm2->cds_esc_jy. Each button hands print() a
 * Document value, which picks a row of kDocuments with the template, the title and the placeholder
 * names. dealValue() turns each name into text, and two of the documents also take values from a
 * dealer query. The result is saved under DesktopDir and then opened; a missing template or a
 * failed open or save ends the run with an empty path.
 */
#include "usedcars/escprint.h"

#include "core/datam2.h"
#include "core/moneytext.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/office/docxtemplate.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "platform/win/system.h"
#include "usedcars/escparts.h"
#include "usedcars/escxssql.h"

#include <QDir>
#include <QFile>
#include <QAbstractButton>
#include <QHBoxLayout>

namespace tarvik {

namespace {

struct DocumentKind {
    const char* title;    // the result's name before the seller's
    const char* file;     // the template in "excel"
    const char* fields;   // the deal's placeholders, in their order
    bool dealerValues;    // the dealer's placeholders last
};

// print() uses the Document value as the index, so the rows must stay in the order Consignment,
// Transfer, Handover. The names are split at single spaces and adjacent literals are joined, so
// the space after gcrq keeps it apart from xslc.
const DocumentKind kDocuments[] = {
    {"二手车寄售合同", "二手车寄售合同_模板.docx",
     "xjczy1 kh_mc kh_sfzh kh_address kh_lxr kh_lxdh kh_dh xjsj1-y xjsj1-m xjsj1-d cp dph cph fdjh ys gcrq "
     "xslc bj dxbj",
     true},
    {"车籍迁移服务合同", "车籍迁移服务合同_模板.docx",
     "zyh xjczy1 kh_mc kh_sfzh kh_address kh_lxr kh_lxdh kh_dh kh_mc1 kh_sfzh1 kh_address1 kh_lxr1 kh_lxdh1 "
     "kh_dh1 xjsj1-y xjsj1-m xjsj1-d cp cx dph cph fdjh ys gcrq",
     true},
    {"二手车销售验车交接书", "二手车销售验车交接书_模板.docx",
     "kh_mc1 kh_sfzh1 kh_lxr1 xjsj1-y xjsj1-m xjsj1-d cp cph xslc", false},
};

// The value of a placeholder of the deal in the document.
QString dealValue(ClientDataSet* deal, const QString& name, Tescprintf::Document document) {
    // xjsj1 is cut by position as yyyyMMdd: 20240315 gives 2024, 03 and 15. An empty value gives
    // three empty parts.
    const QString created = EscText(deal, "xjsj1");
    if (name == QLatin1String("xjsj1-y")) return created.mid(0, 4);
    if (name == QLatin1String("xjsj1-m")) return created.mid(4, 2);
    if (name == QLatin1String("xjsj1-d")) return created.mid(6, 2);
    if (name == QLatin1String("dxbj")) return MoneyToChinese(EscText(deal, "bj").toDouble());
    // Only the hand-over shows the mileage in words; the consignment contract also lists xslc and
    // falls through to the plain field text below.
    if (name == QLatin1String("xslc") && document == Tescprintf::Handover)
        return MileageInWords(EscText(deal, "xslc"));
    return EscText(deal, name.toLatin1().constData());
}

} // namespace

QString MileageInWords(const QString& mileage) {
    // Without this return an empty mileage would convert to 0 and read 零公里.
    if (mileage.trimmed().isEmpty()) return QString();
    const QString money = MoneyToChinese(mileage.trimmed().toDouble());
    // The last two characters of the amount in words give way to 公里, so this depends on
    // MoneyToChinese ending in a unit of exactly two characters.
    return money.left(money.size() - 2) + S("公里");
}

Tescprintf::Tescprintf(QWidget* parent) : EntryForm(parent) {
    setObjectName(QStringLiteral("escprintf"));
    setWindowTitle(S("二手车销售打印"));
    setCloseQuestionEnabled(false);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* row = new QHBoxLayout(this);
    auto button = [this, row](const char* caption, Document d) {
        auto* a = new FormAction({.caption = S(caption)}, [this, d] { print(d); }, this);
        row->addWidget(a->makeButton(this));
        return a;
    };
    ConsignmentAction = button("寄售合同", Consignment);
    TransferAction = button("车籍迁移", Transfer);
    HandoverAction = button("验车交接书", Handover);
}

QString Tescprintf::print(Document document) {
    ClientDataSet* deal = dm2->cds_esc_jy;
    if (!deal->Active() || deal->IsEmpty()) return QString();
    const DocumentKind& kind = kDocuments[document];
    const QString templateFile = GetExeDir() + S("/excel/") + S(kind.file);
    if (!QFile::exists(templateFile)) {
        MessageBox(S("未找到模板文件,请联系管理员!"), S("错误"), MsgIcon::Error);
        return QString();
    }
    DocxTemplate doc;
    QString error;
    if (!doc.open(templateFile, &error)) {
        MessageBox(S("连接WORD服务器失败，请确定您已经正确安装。"), S("错误框"), MsgIcon::Error);
        return QString();
    }
    for (const QString& name : S(kind.fields).split(QLatin1Char(' ')))
        doc.setValue(name, dealValue(deal, name, document));
    if (kind.dealerValues) {
        PrivateQuery dealer;
        dealer.open(EscSaleSql("dealer_row"), {{QStringLiteral("jxsh"), EscText(deal, "jxsh")}});
        // Placeholder first, column of the dealer row second: jxsdz is filled from dz.
        const std::pair<const char*, const char*> values[] = {
            {"jxsmc", "jxsmc"}, {"jxsdz", "dz"}, {"jxslxrdh", "lxrdh"}, {"jxscz", "cz"}, {"khyh", "khyh"}, {"zh", "zh"}};
        for (const auto& [name, column] : values) {
            if (document == Transfer && (QLatin1String(name) == QLatin1String("khyh") || QLatin1String(name) == QLatin1String("zh")))
                continue;
            // With no dealer row the placeholders are still set, to empty text.
            doc.setValue(QLatin1String(name), dealer->IsEmpty() ? QString() : dealer.text(QLatin1String(column)));
        }
    }
    // Every document is named after the seller.
    const QString file = QDir(DesktopDir).filePath(S(kind.title) + QLatin1Char('(') +
                                                   SafeFileName(EscText(deal, "kh_mc")) + S(").docx"));
    // A second print of the same kind for the same seller name replaces the earlier file.
    QFile::remove(file);
    if (!doc.saveAs(file, &error)) {
        MessageBox(error, S("错误"), MsgIcon::Error);
        return QString();
    }
    ShellOpen(file);
    return file;
}

void ShowUsedCarSalePrint(QWidget* parent) {
    // No pointer is kept: WA_DeleteOnClose frees the form when it is closed.
    auto* form = new Tescprintf(parent);
    form->show();
}

} // namespace tarvik
