/*
 * Shows one item of a ClientDataSet for editing and steps to its neighbours. The buttons built in
 * the constructor lead to saveClick and moveClick, which act on the same master() dataset and do
 * nothing while it is closed. A caller may pass its own dataset; otherwise the form makes one and
 * owns it.
 */
#include "reports/mlhsescnr.h"

#include "core/datam.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"

namespace tarvik {

Tescywmlhsnrf::Tescywmlhsnrf(ClientDataSet* items, QWidget* parent)
    : DocumentForm(items ? items : new ClientDataSet(QStringLiteral("cds_escywmlhs")), parent) {
    if (!items) {
        // The base constructor takes the new dataset before own_ is initialized, so it is fetched
        // back through master(). own_ stays null for a caller's dataset, which the destructor then
        // leaves alone.
        own_ = master();
        own_->SetRemoteServer(dm->cds_pub->RemoteServer());
        own_->SetProviderName(QStringLiteral("dsp_pub"));
    }
    setObjectName(QStringLiteral("escywmlhsnrf"));
    setWindowTitle(S("二手车业务毛利核算"));
    setCloseQuestionEnabled(false);
    setSaveWords({.failed = S("信息保存失败。"), .saved = S("信息保存成功。")});
    setClosedBySave(false);
    setFieldsPerRow(2);
    addField({.field = "xmbh", .label = S("编码"), .readOnly = true});
    addField({.field = "xmmc", .label = S("项目"), .readOnly = true});
    addField({.field = "dyz", .label = S("当月值"), .editor = Editor::Digits});
    addField({.field = "ljz", .label = S("累计值"), .editor = Editor::Digits});
    setFieldsPerRow(1);
    addField({.field = "memo", .label = S("备注"), .editor = Editor::Memo});
    close_btn = addAction({.caption = S("关闭")}, [this] { reject(); });
    save_btn = addAction({.caption = S("保存")}, [this] { saveClick(); });
    prior_btn = addAction({.caption = S("上张")}, [this] { moveClick(false); });
    next_btn = addAction({.caption = S("下张")}, [this] { moveClick(true); });
}

Tescywmlhsnrf::~Tescywmlhsnrf() {
    delete own_;
}

// The platform's save: no checks; the outcome told and the editor left open on the item.
void Tescywmlhsnrf::saveClick() {
    if (master()->Active()) save();
}

void Tescywmlhsnrf::moveClick(bool next) {
    ClientDataSet* ds = master();
    if (!ds->Active()) return;
    // A pending edit is posted first so that ChangeCount includes it; the question would otherwise
    // miss what was just typed.
    if (ds->State() != dsBrowse) ds->Post();
    if (ds->ChangeCount() > 0) {
        if (MessageBox(S("当前数据信息已被修改，确认放弃吗？             "), S("警告信息"), MsgIcon::Warning,
                       {mbYes, mbNo}, mbNo) != mbYes)
            return;
        // Drops the unsaved changes of the whole dataset, not only those of the item being left.
        ds->CancelUpdates();
    }
    if (next)
        ds->Next();
    else
        ds->Prior();
}

} // namespace tarvik
