/*
 * Turns the current record of dm2->cds_esc_jy into one of two Word documents. Both buttons end in
 * PrintDealDocument(), whose flag picks the title and adds the hand-over's extra placeholders. The
 * function sets the deal's values first, then reads the dealer by the deal's jxsh, and saves and
 * opens the file last. It uses nothing of the window, so it can also be called directly and give
 * the path back through written.
 */
#include "usedcars/escprint2.h"

#include "core/datam2.h"
#include "core/moneytext.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/office/docxtemplate.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/win/system.h"
#include "usedcars/escdealsql.h"
#include "usedcars/escparts.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>

namespace tarvik {

Tescprintf2::Tescprintf2(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("escprintf2"));
    setWindowTitle(S("二手车采购打印"));
    resize(360, 110);
    auto* row = new QHBoxLayout(this);
    ContractButton = new QPushButton(S("置换合同"), this);
    HandOverButton = new QPushButton(S("验车交接书"), this);
    ContractButton->setObjectName(QStringLiteral("ContractButton"));
    HandOverButton->setObjectName(QStringLiteral("HandOverButton"));
    row->addWidget(ContractButton);
    row->addWidget(HandOverButton);
    connect(ContractButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { ContractClick(); }); });
    connect(HandOverButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { HandOverClick(); }); });
}

void Tescprintf2::ContractClick() {
    PrintDealDocument(false);
}

void Tescprintf2::HandOverClick() {
    PrintDealDocument(true);
}

bool PrintDealDocument(bool handOver, QString* written) {
    ClientDataSet* deal = dm2->cds_esc_jy;
    // Having no current deal ends quietly with false; the failures further down show a message
    // first.
    if (!deal->Active() || deal->IsEmpty()) return false;
    // The title serves twice: 二手车置换合同 leads to the template 二手车置换合同_模板.docx and to a result such
    // as 二手车置换合同(name).docx.
    const QString title = handOver ? S("二手车采购验车交接书") : S("二手车置换合同");
    const QString file = QDir(GetExeDir()).filePath(QStringLiteral("excel/") + title + S("_模板.docx"));
    if (!QFile::exists(file)) {
        MessageBox(S("未找到模板文件,请联系管理员!"), S("错误"), MsgIcon::Error);
        return false;
    }
    DocxTemplate doc;
    QString error;
    if (!doc.open(file, &error)) {
        ShowError(error);
        return false;
    }
    auto value = [deal](const char* field) { return EscText(deal, field); };
    const QString sold = value("xjsj1");
    // In the order of the table; the hand-over's own rows only on the hand-over.
    doc.setValue(QStringLiteral("xjczy1"), value("xjczy1"));
    for (const char* f : {"kh_mc", "kh_address", "kh_lxr", "kh_lxdh", "kh_dh"})
        doc.setValue(QLatin1String(f), value(f));
    // Cut by position as yyyyMMdd: 20240315 gives 2024, 03 and 15.
    doc.setValue(QStringLiteral("xjsj1-y"), sold.mid(0, 4));
    doc.setValue(QStringLiteral("xjsj1-m"), sold.mid(4, 2));
    doc.setValue(QStringLiteral("xjsj1-d"), sold.mid(6, 2));
    for (const char* f : {"cp", "cph", "dph", "fdjh", "gcrq", "xslc", "ys", "bj"})
        doc.setValue(QLatin1String(f), value(f));
    // dxbj is not read from a field: it is bj in words, and an empty bj converts to 0.
    doc.setValue(QStringLiteral("dxbj"), MoneyToChinese(value("bj").toDouble()));
    if (handOver) {
        doc.setValue(QStringLiteral("kh_sfzh"), value("kh_sfzh"));
        doc.setValue(QStringLiteral("bslx"), value("bslx"));
    }
    // The deal's dealer.
    PrivateQuery dealer;
    dealer.open(EscDealSql("dealer"), {{QStringLiteral("jxsh"), value("jxsh")}});
    // Gives empty text when the query is closed, has no row or lacks the column, so each dealer
    // placeholder is still set.
    auto dealerValue = [&dealer](const char* field) {
        const Field* f = dealer->Active() && !dealer->IsEmpty() ? dealer->FindField(QLatin1String(field)) : nullptr;
        return f ? f->AsString().trimmed() : QString();
    };
    doc.setValue(QStringLiteral("jxsmc"), dealerValue("jxsmc"));
    doc.setValue(QStringLiteral("jxsdz"), dealerValue("dz"));
    doc.setValue(QStringLiteral("jxslxrdh"), dealerValue("lxrdh"));
    doc.setValue(QStringLiteral("jxscz"), dealerValue("cz"));
    if (handOver) {
        doc.setValue(QStringLiteral("khyh"), dealerValue("khyh"));
        doc.setValue(QStringLiteral("zh"), dealerValue("zh"));
    }
    // An empty DesktopDir falls back to GetDesktopDir(). mkpath then creates missing folders and
    // leaves an existing one alone, so that the save has a folder to write to.
    const QString folder = DesktopDir.isEmpty() ? GetDesktopDir() : DesktopDir;
    QDir().mkpath(folder);
    const QString target =
        QDir(folder).filePath(title + QLatin1Char('(') + SafeFileName(value("kh_mc")) + QStringLiteral(").docx"));
    if (!doc.saveAs(target, &error)) {
        ShowError(error);
        return false;
    }
    ShellOpen(target);
    // Reached only after a successful save; on a false return *written keeps its old value. The
    // pointer may be null, as it is from both buttons.
    if (written) *written = target;
    return true;
}

} // namespace tarvik
