#include "contracts/tests/htlistfixture.h"

#include "contracts/dsdj.h"
#include "contracts/htlx.h"
#include "contracts/htxz.h"
#include "contracts/sh.h"
#include "contracts/sh1.h"
#include "contracts/shjl.h"
#include "contracts/xshtml.h"
#include "core/datam.h"
#include "core/mainf.h"
#include "core/sharedroutines.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

namespace tarvik::testing {

// The class name becomes the object name, which is how inspect reports which form was opened. The
// captions and the names Edit2 and Edit4 must match those that callers and inspect look up.
StandInForm::StandInForm(const QString& className) {
    setObjectName(className);
    auto* row = new QHBoxLayout(this);
    for (const char* caption : {"提取", "现车", "在途", "订车"}) {
        const QString c = QString::fromUtf8(caption);
        QAbstractButton* b = c == QStringLiteral("提取")
                                 ? static_cast<QAbstractButton*>(new QPushButton(c, this))
                                 : new QRadioButton(c, this);
        row->addWidget(b);
    }
    for (const char* name : {"Edit2", "Edit4"}) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        row->addWidget(e);
    }
}

// A caption that no button has also gives false, so a misspelt one looks like a disabled button.
bool StandInForm::buttonEnabled(const QString& caption) const {
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        if (b->text() == caption) return b->isEnabled();
    return false;
}

QString StandInForm::checkedRadio() const {
    for (QRadioButton* r : findChildren<QRadioButton*>())
        if (r->isChecked()) return r->text();
    return QString();
}

void ContractListTest::registerForms(FormRegistry& registry) {
    registry.add(QStringLiteral("Txshtf"), [] { return new Txshtf; });
    registry.add(QStringLiteral("Thtlx_f"), [] { return new Thtlx_f; });
    registry.add(QStringLiteral("Txshtxzf"), [] { return new Txshtxzf; });
    registry.add(QStringLiteral("Tsh_f"), [] { return new Tsh_f; });
    registry.add(QStringLiteral("Tshjl_f"), [] { return new Tshjl_f; });
    registry.add(QStringLiteral("Tsh1_f"), [] { return new Tsh1_f; });
    registry.add(QStringLiteral("Tdsdj_f"), [] { return new Tdsdj_f; });
    for (const char* cls : {"Txshtxjf", "Txsht_zs_f", "Thtyckpf", "Txshtxgf", "Txskpf"}) {
        const QString name = QString::fromLatin1(cls);
        // The name is captured by value because the factory runs long after this loop has ended.
        registry.add(name, [name] { return new StandInForm(name); });
    }
}

// A closed dataset gives an empty list, the same as an open one without rows. The walk moves the
// current row to the end.
QStringList ContractListTest::shownContracts() {
    QStringList out;
    ClientDataSet* ds = dm->cds_xsht;
    if (!ds->Active()) return out;
    for (ds->First(); !ds->Eof(); ds->Next())
        out << ds->FieldByName(QStringLiteral("htbh")).AsString().trimmed();
    out.sort();
    return out;
}

} // namespace tarvik::testing

namespace tarvik::testing {

SeenForm ContractListTest::inspect(QDialog& form) {
    SeenForm seen;
    seen.className = form.objectName();
    // Lists only properties set at run time with setProperty, not those the class declares.
    for (const QByteArray& name : form.dynamicPropertyNames())
        seen.properties.insert(QString::fromLatin1(name), form.property(name.constData()));
    for (QAbstractButton* b : form.findChildren<QAbstractButton*>())
        if (!b->isEnabled()) seen.disabled << b->text();
    if (auto* standIn = qobject_cast<StandInForm*>(&form)) seen.radio = standIn->checkedRadio();
    ClientDataSet* ds = dm->cds_xsht;
    // A row being inserted can be read even while the dataset counts as empty. With neither an
    // insert nor a row, both fields stay blank.
    if (ds->Active() && (ds->State() == dsInsert || !ds->IsEmpty())) {
        seen.htbh = ds->FieldByName(QStringLiteral("htbh")).AsString().trimmed();
        seen.ywlx = ds->FieldByName(QStringLiteral("ywlx")).AsString().trimmed();
    }
    seen.contractState = ds->State();
    // Real forms may lack these boxes; the text then stays empty.
    if (auto* e = form.findChild<QLineEdit*>(QStringLiteral("Edit2"))) seen.edit2 = e->text();
    if (auto* e = form.findChild<QLineEdit*>(QStringLiteral("Edit4"))) seen.edit4 = e->text();
    return seen;
}

} // namespace tarvik::testing
