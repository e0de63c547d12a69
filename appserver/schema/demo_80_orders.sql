-- Demo installation, part 8: order plans and vehicle orders of dealer "100001" with its sales
-- company "X01": the order parameters, plan types, factory options, the price rows' authorised
-- series, options and flags, plans in the forecast, revision and confirmation stages, and orders
-- in several states with their lines.

-- Order parameters: the last assessed month, the highest allowed error rate, the plan window, the
-- weekly-plan window and the stock-in switch ("0": 整车订单 opens the own order list, not the
-- manufacturer's portal, which a demonstration cannot reach).
insert into cssz (bh, mc, memo, bz) values
  ('50', '202612', '已考核月度', '0'),
  ('cw', '10', '最高允许错误率', '0'),
  ('DJ', '1', '订货计划窗口', '0'),
  ('DD', '1', '周计划订货窗口', '0'),
  ('RK', '0', '订单入库', '0');

insert into dhlx (lxmc) values ('正常订货'), ('特殊订货');

insert into xzjk (xzjdm, xzjms, xzjjg) values
  ('XZ01', '全景天窗', 6000),
  ('XZ02', '真皮座椅', 4500),
  ('XZ03', '导航系统', 3000);

-- The series code each price row is authorised under, its option codes, option amount and flags.
update pzjg set sqcx = 'S5', xzj = 'XZ01,XZ02', xzje = 1500, ssdzcfbz = '1', yjjlfbz = '1'
where wlh like 'YLS5%';
update pzjg set sqcx = 'E3', xzj = 'XZ03', xzje = 800, ssdzcfbz = '0', yjjlfbz = '1'
where wlh like 'YLE3%';

-- Plans: a confirmation reviewed by the office ("8"), a revision approved ("6"), a forecast
-- approved ("3"), a new forecast ("1") and a special plan awaiting review ("7").
insert into dhjhml (zyh, jxsh, jhyd, jhlx, xsgsdm, fxc, swdb, dhdz, memo, jhr, jhsj, zt, shjg, shmemo, jhs,
                    jhje, xgs, xgje, xgcwl, xgcbcwl, qrs, qrje, cwl, cbcwl, xzf, khzcf, ggf, ssdzcf, cxf, tjs,
                    yss)
values
  ('2026100001', '100001', '202612', '正常订货', 'X01', '华东大区', '杭州办事处', '浙江省杭州市西湖区示范路88号',
   '演示数据', '管理员', '20261008093000', '8', '1', '确认计划已审核', 10, 1250000, 10, 1250000, 0, 0, 10,
   1250000, 0, 0, 0, 0, 0, 0, 0, 4, 2),
  ('2026110001', '100001', '202701', '正常订货', 'X01', '华东大区', '杭州办事处', '浙江省杭州市西湖区示范路88号',
   '演示数据', '管理员', '20261105100000', '6', '1', '修改计划已审批', 8, 882000, 9, 1007000, 12.5, 2.5,
   null, null, null, null, 0, 0, 0, 0, 0, 0, 0),
  ('2026110002', '100001', '202702', '正常订货', 'X01', '华东大区', '杭州办事处', '浙江省杭州市西湖区示范路88号',
   '演示数据', '管理员', '20261120143000', '3', '1', '预测计划已审批', 6, 625000, null, null, null, null,
   null, null, null, null, 0, 0, 0, 0, 0, 0, 0),
  ('2026120001', '100001', '202704', '正常订货', 'X01', '华东大区', '杭州办事处', '浙江省杭州市西湖区示范路88号',
   '演示数据', '管理员', '20261202090000', '1', null, null, 4, 500000, null, null, null, null, null, null,
   null, null, 0, 0, 0, 0, 0, 0, 0),
  ('2026120002', '100001', '202701', '特殊订货', 'X01', '华东大区', '杭州办事处', '浙江省杭州市西湖区示范路88号',
   '演示数据', '管理员', '20261203110000', '7', null, null, null, null, null, null, null, null, 2, 250000,
   null, null, 0, 0, 0, 0, 0, 0, 0);

insert into dhjhnr (zyh, cx, wlh, cpms, xh, pzlx, ys, ns, dj, khzcf, ggf, ssdzcf, cxf, jhs, xgs, qrs, xzj, memo,
                    tjs, yss)
values
  ('2026100001', '远澜S5', 'YLS5015TAT26HHXWHT', '远澜S5 1.5T 自动豪华型 珍珠白', 'S5 1.5T 自动豪华型', '豪华型',
   '珍珠白', '黑色', 125000, 0, 0, 0, 0, 6, 6, 6, '全景天窗', null, 4, 2),
  ('2026100001', '远澜S5', 'YLS5015TAT26HHXBLK', '远澜S5 1.5T 自动豪华型 曜石黑', 'S5 1.5T 自动豪华型', '豪华型',
   '曜石黑', '黑色', 125000, 0, 0, 0, 0, 4, 4, 4, null, null, 0, 0),
  ('2026110001', '远澜S5', 'YLS5015TAT26HHXWHT', '远澜S5 1.5T 自动豪华型 珍珠白', 'S5 1.5T 自动豪华型', '豪华型',
   '珍珠白', '黑色', 125000, 0, 0, 0, 0, 4, 5, null, null, null, 0, 0),
  ('2026110001', '远澜E3', 'YLE3015LAT26JYXWHT', '远澜E3 1.5L 自动精英型 珍珠白', 'E3 1.5L 自动精英型', '精英型',
   '珍珠白', '黑色', 95500, 0, 0, 0, 0, 4, 4, null, '导航系统', null, 0, 0),
  ('2026110002', '远澜S5', 'YLS5015TAT26QJXGRY', '远澜S5 1.5T 自动旗舰型 星河灰', 'S5 1.5T 自动旗舰型', '旗舰型',
   '星河灰', '棕色', 125000, 0, 0, 0, 0, 5, null, null, null, null, 0, 0),
  ('2026110002', '远澜S5', 'YLS5015TAT26QJXWHT', '远澜S5 1.5T 自动旗舰型 珍珠白', 'S5 1.5T 自动旗舰型', '旗舰型',
   '珍珠白', '棕色', 0, 0, 0, 0, 0, 1, null, null, null, null, 0, 0),
  ('2026120001', '远澜S5', 'YLS5015TAT26HHXWHT', '远澜S5 1.5T 自动豪华型 珍珠白', 'S5 1.5T 自动豪华型', '豪华型',
   '珍珠白', '黑色', 125000, 0, 0, 0, 0, 4, null, null, null, null, 0, 0),
  ('2026120002', '远澜S5', 'YLS5015TAT26HHXBLK', '远澜S5 1.5T 自动豪华型 曜石黑', 'S5 1.5T 自动豪华型', '豪华型',
   '曜石黑', '黑色', 125000, 0, 0, 0, 0, null, null, 2, null, null, 0, 0);

-- Orders: weekly orders drawn from the December confirmation and a special order, in the states
-- not uploaded, not accepted, audited, shipped and accepted.
insert into ddml (xszyh, zyh, jxsh, ddh, dhlx, dhsj, dhr, dhs, dhje, zt, sdcs, jhdd, shrxm, shrlxdh, dj, xsgsdm,
                  fxc, swdb, khyd, dhz, yjjlbl, xzf, khzcf, ggf, ssdzcf, cxf, yjjlf, flf, sls, ghs, fhs, yss)
values
  ('2026120001', '2026100001', '100001', 'M261200001', '正常订货', '20261201093000', '管理员', 2, 250000, 'A',
   '杭州市', '浙江省杭州市西湖区示范路88号', '李娜', '13800000002', 'A', 'X01', '华东大区', '杭州办事处',
   '202612', '第一周', 0, 6000, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2),
  ('2026120002', '2026100001', '100001', 'M261200002', '正常订货', '20261208100000', '管理员', 2, 250000, '7',
   '杭州市', '浙江省杭州市西湖区示范路88号', '李娜', '13800000002', 'A', 'X01', '华东大区', '杭州办事处',
   '202612', '第二周', 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 0),
  ('2026120003', '', '100001', 'T261200003', '特殊订货', '20261210140000', '管理员', 1, 95500, '3', '杭州市',
   '浙江省杭州市西湖区示范路88号', '李娜', '13800000002', 'A', 'X01', '华东大区', '杭州办事处', '202612', null,
   0, 3000, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0),
  ('2026120004', '2026100001', '100001', 'M261200004', '正常订货', '20261215090000', '管理员', 2, 250000, '1',
   '杭州市', '浙江省杭州市西湖区示范路88号', '李娜', '13800000002', 'A', 'X01', '华东大区', '杭州办事处',
   '202612', '第三周', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  ('2026120005', '', '100001', 'T261200005', '特殊订货', '20261216160000', '管理员', 1, 125000, '0', '杭州市',
   '浙江省杭州市西湖区示范路88号', '李娜', '13800000002', 'A', 'X01', '华东大区', '杭州办事处', '202612', null,
   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

insert into ddnr (xszyh, wlh, cx, xh, pzlx, ys, ns, cpms, cxzt, xzj, xsbz, dj, dhs, sls, ghs, fhs, yss, flf,
                  khzcf, ggf, ssdzcf, cxf, yjjlf)
values
  ('2026120001', 'YLS5015TAT26HHXWHT', '远澜S5', 'S5 1.5T 自动豪华型', '豪华型', '珍珠白', '黑色',
   '远澜S5 1.5T 自动豪华型 珍珠白', null, '全景天窗', null, 125000, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0),
  ('2026120002', 'YLS5015TAT26HHXWHT', '远澜S5', 'S5 1.5T 自动豪华型', '豪华型', '珍珠白', '黑色',
   '远澜S5 1.5T 自动豪华型 珍珠白', null, null, null, 125000, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0),
  ('2026120003', 'YLE3015LAT26JYXWHT', '远澜E3', 'E3 1.5L 自动精英型', '精英型', '珍珠白', '黑色',
   '远澜E3 1.5L 自动精英型 珍珠白', null, '导航系统', null, 95500, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  ('2026120004', 'YLS5015TAT26HHXBLK', '远澜S5', 'S5 1.5T 自动豪华型', '豪华型', '曜石黑', '黑色',
   '远澜S5 1.5T 自动豪华型 曜石黑', null, null, null, 125000, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  ('2026120005', 'YLS5015TAT26QJXGRY', '远澜S5', 'S5 1.5T 自动旗舰型', '旗舰型', '星河灰', '棕色',
   '远澜S5 1.5T 自动旗舰型 星河灰', null, null, null, 125000, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

-- The performance award the manufacturer granted for November.
insert into jxs_yjjl (xsgsdm, jxsh, khyd, yjjlf, yjjlbl) values ('X01', '100001', '202611', 800, 0.5);
