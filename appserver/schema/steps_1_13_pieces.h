#pragma once

// What the 1.13 steps are made of (steps_1_13_pieces.cpp), for their list in steps_1_13.cpp.
#include "appserver/schema/stepdata.h"

namespace tarvik::schema::steps113 {

// True at the one site whose company name the steps test for its own switches.
inline constexpr const char* kSiteTest = "exists (select 1 from cssz where mc = 'Varnholt')";
// The change stamp that the head-office upload reads.
inline constexpr const char* kStamped[] = {"klb", "jxsrkml", "xsht", "bxdl", "khda", "khhf", "clmxzk", "jxs_gkjd"};

QVector<Op> columnsOf(const char* table, const char* type, std::initializer_list<const char*> names);
// A column added only when the database lacks it.
Piece addMissing(const char* table, Column c);
// A table made only when the database lacks it.
Piece createMissing(Op create);
Piece plain(QVector<Op> ops);
Step guardedStep(const char* version, QVector<Piece> pieces);
// A dealer parameter for every dealer, without an outlet.
Op dealerParameter(const char* bh, const char* mc, const char* memo);
Op viewOf(const char* name, const char* select);
// Contracts with their stock vehicle between approval and handover, for the outbound inspection.
QString handoverView(const char* condition, bool withPayments);
// Every stock column with the price list's description (made again when the stock gains columns).
Op stockView();
QVector<Op> copyMappingTables();
Op returnVisits();
QVector<Op> questionnaires();
QVector<Op> staffColumns();
QVector<Op> staffHeadOfficeColumns();
// A catalogue row added only when its code is missing.
Op menuWhenMissing(const char* gndm, const char* gnmc, const char* qxdm, const char* sfcd, const char* gnpy,
                   const char* memo = nullptr);
QVector<Piece> step0917();
QVector<Piece> step1220();
Op businessPolicies();
QVector<Op> step1224();
QVector<Op> menus1225();
// The archive delete trigger: the vehicle goes back into the dealer's stock from its vehicle record;
// from 1.13.0815.01 on the stock row takes the price list's sales price as well.
Op archiveDeleteTrigger(bool priceFromList);

} // namespace tarvik::schema::steps113
