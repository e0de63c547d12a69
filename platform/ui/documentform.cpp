#include "platform/ui/documentform.h"

#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/gbk.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvik {

namespace {

DocumentForm::FormCheck& dealerCheck() {
    static DocumentForm::FormCheck c;
    return c;
}

} // namespace

QString GbkWidthMessage(const QString& label, int width) {
    return QStringLiteral("“%1”的长度不能超过%2个字节（一个汉字占两个字节）。   ").arg(label).arg(width);
}

DocumentForm::FormCheck DocumentForm::SetDealerCheck(FormCheck check) {
    FormCheck previous = std::move(dealerCheck());
    dealerCheck() = std::move(check);
    return previous;
}

DocumentForm::DocumentForm(ClientDataSet* master, QWidget* parent) : EntryForm(parent), master_(master) {
    if (master) watchDataSet(master);
    auto* outer = new QVBoxLayout(this);
    fieldsLayout_ = new QGridLayout;
    outer->addLayout(fieldsLayout_);
    body_ = new QVBoxLayout;
    outer->addLayout(body_, 1);
    buttons_ = new QHBoxLayout;
    buttons_->addStretch(1);
    outer->addLayout(buttons_);
}

QWidget* DocumentForm::addField(const FieldSpec& given, ClientDataSet* ds) {
    if (!ds) ds = master_;
    FieldSpec spec = given;
    const Field* f = ds ? ds->FindField(spec.field) : nullptr;
    if (spec.label.isEmpty()) spec.label = f ? f->DisplayLabel() : spec.field;
    if (spec.gbkWidth == 0 && f && isTextType(f->DataType())) spec.gbkWidth = f->Size();

    const int n = int(entries_.size());
    const int row = n / perRow_, column = (n % perRow_) * 3;
    auto* label = new QLabel(spec.label, this);
    auto* mark = new QLabel(QStringLiteral("*"), this);
    mark->setObjectName(spec.field + QStringLiteral("_btxbz"));
    mark->setStyleSheet(QStringLiteral("color: red"));
    mark->setVisible(spec.required);
    QWidget* control = CreateBoundControl(ds, spec, this);
    label->setBuddy(control);
    fieldsLayout_->addWidget(label, row, column, Qt::AlignRight);
    fieldsLayout_->addWidget(control, row, column + 1);
    fieldsLayout_->addWidget(mark, row, column + 2);
    if (ds && ds != master_) watchDataSet(ds);
    entries_.append({spec, ds, control, label, mark});
    specs_.append(spec);
    return control;
}

const DocumentForm::Entry* DocumentForm::find(const QString& field) const {
    for (const Entry& e : entries_)
        if (e.spec.field.compare(field, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

QWidget* DocumentForm::control(const QString& field) const {
    const Entry* e = find(field);
    return e ? e->control.data() : nullptr;
}

QLabel* DocumentForm::label(const QString& field) const {
    const Entry* e = find(field);
    return e ? e->label.data() : nullptr;
}

void DocumentForm::setRequired(const QString& field, bool on) {
    for (int i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.spec.field.compare(field, Qt::CaseInsensitive) != 0) continue;
        e.spec.required = on;
        specs_[i].required = on;
        if (e.mark) e.mark->setVisible(on);
    }
}

FormAction* DocumentForm::addAction(const ActionSpec& spec, std::function<void()> body) {
    auto* action = new FormAction(spec, std::move(body), this);
    buttons_->addWidget(action->makeButton(this));
    if (!spec.shortcut.isEmpty()) QWidget::addAction(action);
    return action;
}

FormAction* DocumentForm::addSaveAction(const QString& caption) {
    return addAction({.caption = caption}, [this] { save(); });
}

FormAction* DocumentForm::addCancelAction(const QString& caption) {
    return addAction({.caption = caption}, [this] { reject(); });
}

bool DocumentForm::validate() {
    for (const Entry& e : entries_) {
        if (!e.control || e.spec.readOnly) continue;
        const QString text = ControlText(e.control);
        if (e.spec.required && text.trimmed().isEmpty()) {
            ShowInfo(e.spec.label + QStringLiteral("不能为空。   "));
            e.control->setFocus();
            return false;
        }
        if (e.spec.gbkWidth > 0 && GbkLength(text) > e.spec.gbkWidth) {
            ShowInfo(GbkWidthMessage(e.spec.label, e.spec.gbkWidth));
            e.control->setFocus();
            return false;
        }
    }
    if (dealerCheck() && !dealerCheck()(this)) return false;
    return checkRules();
}

bool DocumentForm::save() {
    bool saved = false;
    RunGuarded([&] {
        if (!validate()) return;
        QVector<ClientDataSet*> documents;
        for (const Entry& e : entries_)
            if (e.ds && !documents.contains(e.ds.data())) documents.append(e.ds.data());
        if (master_ && !documents.contains(master_.data())) documents.prepend(master_.data());
        // Post every edit buffer first: a refused post (BeforePost, a required field) stops here.
        for (ClientDataSet* ds : documents)
            if (ds->Active()) ds->CheckBrowseMode();
        // Nested details travel with their master: one apply, one server transaction. Two
        // separate datasets with changes could half-succeed, so a document never has them.
        ClientDataSet* changed = nullptr;
        for (ClientDataSet* ds : documents) {
            if (ds->Master() || !ds->Active() || ds->ChangeCount() == 0) continue;
            if (changed)
                throw DataSetError(QStringLiteral("%1与%2须作为主从数据集一次提交")
                                       .arg(changed->objectName(), ds->objectName()));
            changed = ds;
        }
        if (changed && changed->ApplyUpdates(0) > 0) return; // the reconcile handler has told the operator
        saved = true;
        afterSave();
    });
    if (saved) accept();
    return saved;
}

} // namespace tarvik
