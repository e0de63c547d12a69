/*
 * Edits one income line in the dataset that the record form hands over. A new line is appended
 * when the form is first shown, the chosen kind clears and greys the fields that will be computed,
 * and saving posts the row without sending it to the server. Closing instead takes a new line
 * back. Mode must be set before the form is shown and separates new lines from opened ones.
 */
#include "reports/mlhsxsnrnew.h"

#include "core/datam.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"

#include <QLineEdit>

namespace tarvik {

namespace {

const QStringList& lineKinds() {
    // NewCarGrossProfit and calculateTheMoney compare lines with these exact texts, so a changed
    // entry must change there too, or its line would be treated as another kind.
    static const QStringList k{QStringLiteral("财务账户收入"), QStringLiteral("整车销售收入"), QStringLiteral("服务费"),
                               QStringLiteral("装饰")};
    return k;
}

} // namespace

Txsywmlhsnr_newf::Txsywmlhsnr_newf(ClientDataSet* lines, QWidget* parent)
    : DocumentForm(lines ? lines : new ClientDataSet(QStringLiteral("cds_xsywmlhsnr")), parent) {
    if (!lines) {
        own_ = master();
        own_->SetRemoteServer(dm->cds_pub->RemoteServer());
        own_->SetProviderName(QStringLiteral("dsp_tmp"));
    }
    setObjectName(QStringLiteral("xsywmlhsnr_newf"));
    setWindowTitle(S("销售业务毛利核算"));
    setCloseQuestionEnabled(false);
    setFieldsPerRow(2);
    auto* kind = qobject_cast<DBComboBox*>(addField({.field = "srbf", .label = S("收入部分"), .codes = lineKinds()}));
    kind->setObjectName(QStringLiteral("DBComboBox1"));
    kind->setListOnly(true);
    const std::pair<const char*, const char*> figures[] = {{"xssl", "销售数量"}, {"zcxssr", "整车销售收入"},
                                                           {"dyckcb", "当月出库成本"}, {"hscb", "核算成本"},
                                                           {"xxs", "销项税"}, {"fjs", "附加税"}, {"jxs", "进项税"}};
    for (const auto& [field, label] : figures)
        addField({.field = QLatin1String(field), .label = S(label), .editor = Editor::Digits});
    connect(kind, &DBComboBox::valueChosen, this, [this](const QString& v) { RunGuarded([this, v] { kindChosen(v); }); });
    // Not the platform save: 保存 posts the line into its record, which the record form writes.
    save_btn = addAction({.caption = S("保存")}, [this] {
        if (master()->State() != dsBrowse) master()->Post();
        accept();
    });
    close_btn = addAction({.caption = S("关闭")}, [this] {
        // The row appended by firstShown is still unposted here; without the Cancel it would stay
        // pending in the record's lines.
        if (master()->State() == dsInsert) master()->Cancel();
        reject();
    });
}

Txsywmlhsnr_newf::~Txsywmlhsnr_newf() {
    delete own_;
}

void Txsywmlhsnr_newf::firstShown() {
    RunGuarded([this] {
        auto* kind = qobject_cast<DBComboBox*>(control(QStringLiteral("srbf")));
        if (Mode == QLatin1String("new")) {
            master()->Append();
            return;
        }
        // An opened line keeps its kind.
        const QString current = master()->FieldByName(QStringLiteral("srbf")).AsString().trimmed();
        kind->setItems({current});
        kind->setText(current);
    });
}

void Txsywmlhsnr_newf::kindChosen(const QString& kind) {
    if (Mode != QLatin1String("new")) return;
    const QString k = kind.trimmed();
    QStringList grey;
    // The greyed fields are those calculateTheMoney overwrites for the kind. xxs and jxs stay open
    // on the total line because the calculation takes the taxes from there.
    if (k == S("财务账户收入"))
        grey = {"zcxssr", "dyckcb", "hscb", "fjs"};
    else if (k == S("整车销售收入"))
        grey = {"dyckcb", "hscb"};
    ClientDataSet* ds = master();
    if (ds->State() == dsBrowse) ds->Edit();
    // All four fields are gone through, not only the grey ones, so a change of kind restores the
    // rest. Going from 财务账户收入 to 整车销售收入 gives zcxssr and fjs the normal colour again and clears
    // dyckcb and hscb.
    for (const char* f : {"zcxssr", "dyckcb", "hscb", "fjs"}) {
        QWidget* c = control(QLatin1String(f));
        const bool g = grey.contains(QLatin1String(f));
        if (g) ds->FieldByName(QLatin1String(f)).Clear();
        QPalette p = c->palette();
        p.setColor(QPalette::Base, palette().color(g ? QPalette::Button : QPalette::Base));
        c->setPalette(p);
    }
}

} // namespace tarvik
