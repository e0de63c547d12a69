#pragma once

// The small routines of the hotline forms: a drop-down filled from a query, a dataset reopened on a
// statement, and the hotline's error box. Each reports its own errors and returns; the dataset is then
// closed.

#include "platform/data/params.h"

#include <QString>

class QComboBox;

namespace tarvik {

class ClientDataSet;

// Empties the combo; with addAll puts "全部" first; adds the trimmed first column of every row of sql
// on dataSet and selects the row equal to current ("全部" with addAll when none matched, no item
// otherwise). An error: "初始化代码出错，错误原因：   " and the error's text.
void FillComboFromQuery(const QString& sql, const QString& current, QComboBox* combo, ClientDataSet* dataSet,
                        bool addAll, const Params& params = {});
// Closes the dataset and opens it on sql. An error: "检索数据出错，错误原因：   " and the error's text;
// false then.
bool OpenQuery(const QString& sql, ClientDataSet* dataSet, const Params& params = {});
// The box of the hotline forms: the text, caption "错误", error icon.
void ShowCrmError(const QString& text);

} // namespace tarvik
