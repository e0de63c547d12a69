/*
 * Lets the user pick the operator whose rights are to be copied. The dialog searches the dealer's
 * operators, asks for confirmation of the selected row and leaves its dealer and operator code in
 * SourceDealer and SourceCode. It copies nothing itself; the caller reads these two after the
 * dialog was accepted.
 */
#include "administration/czy_fzqx.h"

#include "administration/adminsql.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace tarvik {

// The base class first gets nullptr, because Rows is created only in the body and is then handed
// over with setDataSet.
Tczy_fzqx_f::Tczy_fzqx_f(QWidget* parent)
    : ListDialog(nullptr,
                 {{"CZYMC", "操作员"},
                  {"czyzw", "操作员职务"},
                  {"zt", "状态"},
                  {"fgsh", "网点号"},
                  {"fgsjc", "网点简称"}},
                 QStringLiteral("复制权限"), parent) {
    setObjectName(QStringLiteral("czy_fzqx_f"));
    Rows = new ClientDataSet(this);
    // Rows borrows the server and provider of dm->cds_tmp but is a data set of its own, so a
    // search here doesn't replace the rows held in cds_tmp.
    Rows->SetRemoteServer(dm->cds_tmp->RemoteServer());
    Rows->SetProviderName(dm->cds_tmp->ProviderName());
    setDataSet(Rows);
    Grid = grid();

    addButton({.caption = QStringLiteral("帮助")}, [] {});
    addButton({.caption = QStringLiteral("关闭")}, [this] { reject(); });
    addButton({.caption = QStringLiteral("选中")}, [this] { xz_btnClick(); });
    addButton({.caption = QStringLiteral("检索")}, [this] { search_btnClick(); });

    NameEdit = new QLineEdit;
    PositionBox = new QComboBox;
    PositionBox->addItem(QStringLiteral("全部"));
    {
        PrivateQuery q;
        q.open(AdminSql("positions"));
        for (q->First(); !q->Eof(); q->Next())
            PositionBox->addItem(q->FieldByName(QStringLiteral("zwmc")).AsString().trimmed());
    }
    topLayout()->addWidget(new QLabel(QStringLiteral("操作员名称")));
    topLayout()->addWidget(NameEdit);
    topLayout()->addWidget(new QLabel(QStringLiteral("职务")));
    topLayout()->addWidget(PositionBox);
    connect(NameEdit, &QLineEdit::returnPressed, this,
            [this] { RunAction({}, [this] { search_btnClick(); }); });

    Grid->setCellPainter([](const CellContext& c, CellStyle& s) {
        if (c.field.FieldName().compare(QLatin1String("zt"), Qt::CaseInsensitive) != 0) return;
        const QString zt = c.value.toString().trimmed();
        // A code other than 1 or 0 is shown as stored, so an unexpected state stays visible.
        s.text = zt == QLatin1String("1")   ? QStringLiteral("正常")
                 : zt == QLatin1String("0") ? QStringLiteral("已注销")
                                            : zt;
    });
    onChoose = [this] { return confirmChoice(); };
    NameEdit->setFocus();
}

Tczy_fzqx_f::~Tczy_fzqx_f() {
    Rows->Close();
}

// The constructor doesn't search, so the list is empty until the user asks for it.
void Tczy_fzqx_f::search_btnClick() {
    QueryBuilder q(AdminSql("copy_candidates"), {{QStringLiteral("jxsh"), DealerCode}});
    q.optional(QStringLiteral("c.czymc like :czymc"), QStringLiteral("czymc"), StartsWith(NameEdit->text()));
    const QString position = PositionBox->currentText().trimmed();
    if (!position.isEmpty() && position != QStringLiteral("全部"))
        q.where(QStringLiteral("c.czyzw = :czyzw"), {{QStringLiteral("czyzw"), position}});
    q.applyTo(*Rows);
    Rows->Open();
}

void Tczy_fzqx_f::xz_btnClick() {
    choose();
}

// Needs a current row. Unless the answer is yes it returns false before touching the source
// fields, so they keep their earlier values.
bool Tczy_fzqx_f::confirmChoice() {
    const QString name = Rows->FieldByName(QStringLiteral("czymc")).AsString().trimmed();
    if (MessageBox(QStringLiteral("即将复制操作员【") + name +
                       QStringLiteral("】的权限，原权限将被覆盖，确定继续吗？"),
                   QStringLiteral("提示"), MsgIcon::Question, {mbYes, mbNo}, mbYes) != mbYes)
        return false;
    // Both values are needed: rights_copy finds the source by :sbmdm and :sczydm together.
    SourceDealer = Rows->FieldByName(QStringLiteral("jxsh")).AsString().trimmed();
    SourceCode = Rows->FieldByName(QStringLiteral("czydm")).AsString().trimmed();
    return true;
}

} // namespace tarvik
