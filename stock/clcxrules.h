#pragma once

// What the vehicle query and the batch rebates share over the dealer's vehicle records: the
// conditions of their query panels, the row limit "检索条数", and the search that lists the chosen
// records up to the limit and counts all of them.

#include <QString>

class QComboBox;
class QWidget;

namespace tarvik {

class ClientDataSet;
class MaskEdit;
class QueryBuilder;

// The query panel; edits may be null where a form has none, texts are taken trimmed.
struct VehicleRecordFilter {
    MaskEdit *inFrom = nullptr, *inTo = nullptr;   // 入库日期: the first eight characters of jxsysrq
    MaskEdit *outFrom = nullptr, *outTo = nullptr; // 出库日期: zzxsrq
    QString series, model, material, colour;       // the start of cx, xh, wlh, ys
    QString chassis, engine;                       // the end of dph, fdjh
    QString outlet;                                // fgsh
    QString chassisFrom, chassisTo;                // the last n characters of a 17-character dph
    QString status;                                // "库存车辆": zt up to "7"; "已售车辆": "8"; else all
};

// The filter of a form's query panel, read from its controls by their names: the date edits
// "MaskEdit1", "MaskEdit2" (receiving), "ckrq1", "ckrq2" (outbound); the lists "cx_cmb", "xh_cmb",
// "wlh_cmb", "ys_cmb", "zt_cmb"; the edits "dph_edt", "fdjh_edt", "fgsh_edt", "dph1_edt", "dph2_edt".
VehicleRecordFilter VehicleRecordFilterOf(const QWidget* form);

// Adds the filled conditions as bound terms; withOutbound adds the outbound dates and the chassis
// range. A date that cannot be read is told ("入库日期输入有误，请重新输入！" or
// "出库日期输入有误，请重新输入！", caption "警告"), its edit focused, and answers false.
bool AddVehicleRecordFilter(QueryBuilder& q, const VehicleRecordFilter& filter, bool withOutbound);

// The row limit in the box: 0 for none ("全部" or empty); -1, the operator told and the box
// focused, for text that is not a positive whole number.
int RowLimit(QComboBox* box);
// The items of such a box, "100" chosen.
void FillRowLimits(QComboBox* box);

// A double click on the first receiving date puts the first day of the server's month into it, on
// the second the server date.
void FillReceivingDatesOnDoubleClick(MaskEdit* first, MaskEdit* second);

// Opens ds with the dealer's records the filter chooses, ordered by chassis number, at most limit
// of them (0: all); answers the number of all records chosen, -1 when a date was refused.
int SearchVehicleRecords(ClientDataSet& ds, const VehicleRecordFilter& filter, int limit);

} // namespace tarvik
