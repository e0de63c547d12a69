/*
 * Runs a statement on a dataset supplied by the caller and reports failures in a message box, so
 * the hotline forms need no error handling of their own. Both query routines close the dataset,
 * set the statement, bind and open, in that order; the combo version closes it again after copying
 * the rows, while OpenQuery leaves it open.
 */
#include "care/global_crm.h"

#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"

#include <QComboBox>

namespace tarvik {

namespace {

void bindAll(ClientDataSet& ds, const Params& params) {
    // Parameters the statement does not name are skipped. The slots are looked up in the dataset,
    // so the statement must be set first.
    for (const Param& p : params)
        if (Param* slot = ds.FindParam(p.name)) slot->value = p.value;
}

} // namespace

void ShowCrmError(const QString& text) {
    MessageBox(text, S("错误"), MsgIcon::Error);
}

void FillComboFromQuery(const QString& sql, const QString& current, QComboBox* combo, ClientDataSet* dataSet,
                        bool addAll, const Params& params) {
    combo->clear();
    if (addAll) combo->addItem(S("全部"));
    int found = -1;
    try {
        dataSet->Close();
        dataSet->SetCommandText(sql);
        bindAll(*dataSet, params);
        dataSet->Open();
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            const QString value = dataSet->FieldCount() > 0 ? dataSet->Fields(0).AsString().trimmed() : QString();
            // The first match wins. With 全部 and one row "A" already added, a match on "B" records
            // index 2.
            if (value == current && found < 0) found = combo->count();
            combo->addItem(value);
        }
        dataSet->Close();
    } catch (const Error& e) {
        LogCaught();
        dataSet->Close();
        ShowCrmError(S("初始化代码出错，错误原因：   ") + (RefusalTold(e) ? QString() : e.message()));
    }
    combo->setCurrentIndex(found >= 0 ? found : addAll ? 0 : -1);
}

bool OpenQuery(const QString& sql, ClientDataSet* dataSet, const Params& params) {
    try {
        dataSet->Close();
        dataSet->SetCommandText(sql);
        bindAll(*dataSet, params);
        dataSet->Open();
        // On true the caller owns the open result and may still find it empty.
        return true;
    } catch (const Error& e) {
        LogCaught();
        dataSet->Close();
        ShowCrmError(S("检索数据出错，错误原因：   ") + (RefusalTold(e) ? QString() : e.message()));
        return false;
    }
}

} // namespace tarvik
