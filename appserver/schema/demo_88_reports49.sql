-- The sales department's funnel reports: the defeat-reason classes of the lost-customer analysis,
-- the other brands' models that lost customers bought, the level control table of December, the
-- template columns of its export, and the targets of December 2026 and of the year.
-- The KPI status of the sales department is on the demo's report tree.
update xtgn_jxs set sfcd = '1' where gnpy = 'XSBKPI';

insert into b_zbfxfl (lx) select '车系' where not exists (select 1 from b_zbfxfl where lx = '车系');
insert into b_zbfxfl (lx) select '销售顾问' where not exists (select 1 from b_zbfxfl where lx = '销售顾问');
insert into b_zbfxfl (lx) select '信息来源' where not exists (select 1 from b_zbfxfl where lx = '信息来源');
insert into b_zbfxfl (lx) select '客户级别' where not exists (select 1 from b_zbfxfl where lx = '客户级别');

update jxs_gkjdnr set ygcx = '雅阁' where jxsh = '100001' and zyh = 'G261200005' and bh = 1;
update jxs_gkjdnr set ygcx = '凯美瑞' where jxsh = '100001' and zyh = 'G261200005' and bh = 2;
update jxs_gkjdnr set ygcx = '思域' where jxsh = '100001' and zyh = 'G261100001' and bh = 3;

insert into T_MBDYB (mkmc, xh, mbwjm, e_name, hj)
values
  ('qzkhjbgk', '1', 'qzkhjbgkmb', 'khmc', '0'),
  ('qzkhjbgk', '2', 'qzkhjbgkmb', 'dh', '0'),
  ('qzkhjbgk', '3', 'qzkhjbgkmb', 'cx', '0'),
  ('qzkhjbgk', '4', 'qzkhjbgkmb', 'lffs', '0'),
  ('qzkhjbgk', '5', 'qzkhjbgkmb', 'sykhlb', '0'),
  ('qzkhjbgk', '6', 'qzkhjbgkmb', 'rq01', '0'),
  ('qzkhjbgk', '7', 'qzkhjbgkmb', 'rq02', '0'),
  ('qzkhjbgk', '8', 'qzkhjbgkmb', 'rq03', '0'),
  ('qzkhjbgk', '9', 'qzkhjbgkmb', 'rq04', '0'),
  ('qzkhjbgk', '10', 'qzkhjbgkmb', 'rq05', '0'),
  ('qzkhjbgk', '11', 'qzkhjbgkmb', 'rq06', '0'),
  ('qzkhjbgk', '12', 'qzkhjbgkmb', 'rq07', '0'),
  ('qzkhjbgk', '13', 'qzkhjbgkmb', 'rq08', '0'),
  ('qzkhjbgk', '14', 'qzkhjbgkmb', 'rq09', '0'),
  ('qzkhjbgk', '15', 'qzkhjbgkmb', 'rq10', '0'),
  ('qzkhjbgk', '16', 'qzkhjbgkmb', 'rq11', '0'),
  ('qzkhjbgk', '17', 'qzkhjbgkmb', 'rq12', '0'),
  ('qzkhjbgk', '18', 'qzkhjbgkmb', 'rq13', '0'),
  ('qzkhjbgk', '19', 'qzkhjbgkmb', 'rq14', '0'),
  ('qzkhjbgk', '20', 'qzkhjbgkmb', 'rq15', '0'),
  ('qzkhjbgk', '21', 'qzkhjbgkmb', 'rq16', '0'),
  ('qzkhjbgk', '22', 'qzkhjbgkmb', 'rq17', '0'),
  ('qzkhjbgk', '23', 'qzkhjbgkmb', 'rq18', '0'),
  ('qzkhjbgk', '24', 'qzkhjbgkmb', 'rq19', '0'),
  ('qzkhjbgk', '25', 'qzkhjbgkmb', 'rq20', '0'),
  ('qzkhjbgk', '26', 'qzkhjbgkmb', 'rq21', '0'),
  ('qzkhjbgk', '27', 'qzkhjbgkmb', 'rq22', '0'),
  ('qzkhjbgk', '28', 'qzkhjbgkmb', 'rq23', '0'),
  ('qzkhjbgk', '29', 'qzkhjbgkmb', 'rq24', '0'),
  ('qzkhjbgk', '30', 'qzkhjbgkmb', 'rq25', '0'),
  ('qzkhjbgk', '31', 'qzkhjbgkmb', 'rq26', '0'),
  ('qzkhjbgk', '32', 'qzkhjbgkmb', 'rq27', '0'),
  ('qzkhjbgk', '33', 'qzkhjbgkmb', 'rq28', '0'),
  ('qzkhjbgk', '34', 'qzkhjbgkmb', 'rq29', '0'),
  ('qzkhjbgk', '35', 'qzkhjbgkmb', 'rq30', '0'),
  ('qzkhjbgk', '36', 'qzkhjbgkmb', 'rq31', '0'),
  ('qzkhjbgk', '37', 'qzkhjbgkmb', 'zhjg', '0');

insert into jxsjbgk (jxsh, yd, khmc, dh, cx, lffs, sykhlb, rq01, rq02, rq03, rq04, rq05, rq06, rq07, rq08, rq09, rq10, rq11, rq12, rq13, rq14, rq15, rq16, rq17, rq18, rq19, rq20, rq21, rq22, rq23, rq24, rq25, rq26, rq27, rq28, rq29, rq30, rq31, zhjg)
values
  ('100001', '202612', '周先生', '13900000001', '远澜S5', '来店', 'A级', 'H', '', '', '', 'H', '', '', '', '', '', '', 'H', '', '', '', 'H', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '跟进中'),
  ('100001', '202612', '蒋女士', '13900000008', '远澜E3', '来电', 'A级', '', '', 'A', '', '', '', '', '', '', 'A', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '等待年终优惠'),
  ('100001', '202612', '吴女士', '13900000002', '远澜S5', '来店', 'H级', '', '', 'H', '', '', '', '', 'O', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '已成交'),
  ('100001', '202612', '冯先生', '13900000005', '远澜E3', '来店', 'C级', '', '', '', '', 'C', '', '', '', '', 'F', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '战败');

insert into jxszb (jxsh, yd, gsmc, xszb, zjcjzb, bfzb, zhzb, cjzb, lrzb, bjlrzb, bxlrzb, zhlrzb, splrzb, ajlrzb)
values ('100001', '202611', '远澜示范店', 6, 30000, 20000, 8000, 50000, 60000, 40000, 6000, 5000, 2000, 3000),
       ('100001', '202612', '远澜示范店', 8, 40000, 25000, 10000, 60000, 80000, 50000, 8000, 6000, 2500, 4000);
insert into jxszb_xsy (jxsh, xsy, yd, gsmc, xszb, zjcjzb, bfzb, zhzb, cjzb, dkzb, spzb, esczb, lrzb, bjlrzb, bxlrzb,
                       zhlrzb, splrzb, ajlrzb)
values ('100001', '张伟', '202612', '远澜示范店', 4, 20000, 12000, 5000, 30000, 2, 3, 1, 40000, 25000, 4000, 3000, 1200, 2000),
       ('100001', '王芳', '202612', '远澜示范店', 4, 20000, 13000, 5000, 30000, 2, 3, 1, 40000, 25000, 4000, 3000, 1300, 2000);
insert into jxszb_cx (jxsh, cx, yd, gsmc, xszb, lrzb, bxlrzb, zhlrzb, splrzb, ajlrzb)
values ('100001', '远澜S5', '202612', '远澜示范店', 5, 50000, 5000, 4000, 1500, 2500),
       ('100001', '远澜E3', '202612', '远澜示范店', 3, 30000, 3000, 2000, 1000, 1500);
insert into xsyndzb (jxsh, xsy, nd, jxsmc, xszb)
values ('100001', '张伟', '2026', '远澜示范店', 48), ('100001', '王芳', '2026', '远澜示范店', 48);

-- Rows the server's procedures made on this demo (sp_jxjdgk, sp_jxjdgk_xsy and SP_jxstjzb on each day from 1 to
-- 17 December 2026, then SP_jxslltj and SP_jxskhzb for November and December).
insert into jxslltj (jxsh, yd, xsgsdm, fxc, swdb, jxsjc, lb, zx, rq01, rq02, rq03, rq04, rq05, rq06, rq07, rq08, rq09, rq10, rq11, rq12, rq13, rq14, rq15, rq16, rq17, rq18, rq19, rq20, rq21, rq22, rq23, rq24, rq25, rq26, rq27, rq28, rq29, rq30, rq31, hj)
values
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来店', '08:00-09:00', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来店', '09:00-10:00', null, null, null, null, null, null, null, null, null, null, null, 1, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 1),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来店', '10:00-11:00', 2, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 1, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 3),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来店', '11:00-12:00', null, 1, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 1),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来店', '12:00-13:00', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来店', '13:00-14:00', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来店', '14:00-15:00', null, null, 1, null, null, null, null, null, null, null, null, null, null, null, 1, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 2),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来店', '15:00-16:00', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 1, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 1),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来店', '16:00-17:00', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来店', '17:00-18:00', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来店', '18:00-08:00', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来店', '来店客户批次合计', 2, 1, 1, null, null, null, null, null, null, null, null, 1, null, null, 1, 2, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 8),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来店', '来店客户登记合计', 1, 1, null, null, null, null, null, null, null, null, null, null, null, null, null, 1, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 3),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来店', 'H级', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来店', 'A级', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来店', 'B级', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来店', 'C级', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来电', '08:00-09:00', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来电', '09:00-10:00', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来电', '10:00-11:00', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 1, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 1),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来电', '11:00-12:00', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来电', '12:00-13:00', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来电', '13:00-14:00', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来电', '14:00-15:00', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来电', '15:00-16:00', null, null, null, null, null, null, null, null, null, null, null, null, 1, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 1),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来电', '16:00-17:00', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来电', '17:00-18:00', null, null, null, null, null, null, null, null, null, null, null, null, null, null, 1, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 1),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来电', '18:00-08:00', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来电', '来电客户批次合计', null, null, null, null, null, null, null, null, null, null, null, null, 1, null, 1, 1, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 3),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来电', '来电客户登记合计', null, null, null, null, null, null, null, null, null, null, null, null, 1, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 1),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来电', 'H级', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来电', 'A级', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来电', 'B级', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '来电', 'C级', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '总体', '来访客户批次合计', 2, 1, 1, null, null, null, null, null, null, null, null, 1, 1, null, 2, 3, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 11),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '总体', '客户登记合计', 1, 1, null, null, null, null, null, null, null, null, null, null, 1, null, null, 1, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 4),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '总体', 'H级', 1, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 1),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '总体', 'A级', null, null, null, null, null, null, null, null, null, null, null, null, 1, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 1),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '总体', 'B级', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 1, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 1),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '总体', 'C级', null, 1, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 1),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '总体', '销售订单数', null, null, null, null, null, null, null, null, null, null, null, 1, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 1),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '总体', '销售量', null, null, null, null, null, null, null, null, null, 1, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 1);

insert into b_jxjdgk (jxsh, rq, gsmc, xlzb, drdd, ljdd, drxl, ljxl, sydd, ydqjfdd, cbcj, zjcjzb, drcj, ljcj, dccj, zjcjdcl, bfzb, dyljbf, bfdcl, dtbfys, sjtbts, tbl, lzdkjs, lzsxf, lzdkl, zhzb, dyljzh, zhdcl, dtzhys, spts, spfwf, dtfwf, fwfsql, cjzb, ljzcj, dtzcj, dcl, dyddmb, dylj, ztsl, kc, zhcj)
values
  ('100001', '20261201', '远澜示范店', 8, null, 3, 0, 1, 2, 1, 6, 40000, 0, 116923.08, 11692308, 292.31, 25000, 5150, 20.6, 515000, 1, 100, 0, null, 0, 10000, 0, 0, 0, 0, 0, 0, 0, 60000, 117695.58, 117695.58, 196.16, null, null, null, null, 0),
  ('100002', '20261201', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0),
  ('100001', '20261202', '远澜示范店', 8, null, 3, 0, 1, 2, 1, 6, 40000, 0, 116923.08, 11692308, 292.31, 25000, 5150, 20.6, 515000, 1, 100, 0, null, 0, 10000, 0, 0, 0, 0, 0, 0, 0, 60000, 117695.58, 117695.58, 196.16, null, null, null, null, 0),
  ('100002', '20261202', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0),
  ('100001', '20261203', '远澜示范店', 8, 1, 3, 0, 1, 2, 1, 6, 40000, 0, 116923.08, 11692308, 292.31, 25000, 5150, 20.6, 515000, 1, 100, 0, null, 0, 10000, 0, 0, 0, 0, 0, 0, 0, 60000, 117695.58, 117695.58, 196.16, null, null, null, null, 0),
  ('100002', '20261203', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0),
  ('100001', '20261204', '远澜示范店', 8, null, 3, 0, 1, 2, 1, 6, 40000, 0, 116923.08, 11692308, 292.31, 25000, 5150, 20.6, 515000, 1, 100, 0, null, 0, 10000, 0, 0, 0, 0, 0, 0, 0, 60000, 117695.58, 117695.58, 196.16, null, null, null, null, 0),
  ('100002', '20261204', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0),
  ('100001', '20261205', '远澜示范店', 8, null, 3, 0, 1, 2, 1, 6, 40000, 0, 116923.08, 11692308, 292.31, 25000, 5150, 20.6, 515000, 1, 100, 0, null, 0, 10000, 0, 0, 0, 0, 0, 0, 0, 60000, 117695.58, 117695.58, 196.16, null, null, null, null, 0),
  ('100002', '20261205', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0),
  ('100001', '20261206', '远澜示范店', 8, null, 3, 0, 1, 2, 1, 6, 40000, 0, 116923.08, 11692308, 292.31, 25000, 5150, 20.6, 515000, 1, 100, 0, null, 0, 10000, 0, 0, 0, 0, 0, 0, 0, 60000, 117695.58, 117695.58, 196.16, null, null, null, null, 0),
  ('100002', '20261206', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0),
  ('100001', '20261207', '远澜示范店', 8, null, 3, 0, 1, 2, 1, 6, 40000, 0, 116923.08, 11692308, 292.31, 25000, 5150, 20.6, 515000, 1, 100, 0, null, 0, 10000, 0, 0, 0, 0, 0, 0, 0, 60000, 117695.58, 117695.58, 196.16, null, null, null, null, 0),
  ('100002', '20261207', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0),
  ('100001', '20261208', '远澜示范店', 8, null, 3, 1, 1, 2, 1, 6, 40000, 116923.08, 116923.08, 11692308, 292.31, 25000, 5150, 20.6, 515000, 1, 100, 0, null, 0, 10000, 0, 0, 0, 0, 0, 0, 0, 60000, 117695.58, 117695.58, 196.16, null, null, null, null, 0),
  ('100002', '20261208', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0),
  ('100001', '20261209', '远澜示范店', 8, null, 3, 0, 1, 2, 1, 6, 40000, 0, 116923.08, 11692308, 292.31, 25000, 5150, 20.6, 515000, 1, 100, 0, null, 0, 10000, 0, 0, 0, 0, 0, 0, 0, 60000, 117695.58, 117695.58, 196.16, null, null, null, null, 0),
  ('100002', '20261209', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0),
  ('100001', '20261210', '远澜示范店', 8, null, 3, 0, 1, 2, 1, 6, 40000, 0, 116923.08, 11692308, 292.31, 25000, 5150, 20.6, 515000, 1, 100, 0, null, 0, 10000, 0, 0, 0, 0, 0, 0, 0, 60000, 117695.58, 117695.58, 196.16, null, null, null, null, 0),
  ('100002', '20261210', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0),
  ('100001', '20261211', '远澜示范店', 8, null, 3, 0, 1, 2, 1, 6, 40000, 0, 116923.08, 11692308, 292.31, 25000, 5150, 20.6, 515000, 1, 100, 0, null, 0, 10000, 0, 0, 0, 0, 0, 0, 0, 60000, 117695.58, 117695.58, 196.16, null, null, null, null, 0),
  ('100002', '20261211', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0),
  ('100001', '20261212', '远澜示范店', 8, 1, 3, 0, 1, 2, 1, 6, 40000, 0, 116923.08, 11692308, 292.31, 25000, 5150, 20.6, 515000, 1, 100, 0, null, 0, 10000, 0, 0, 0, 0, 0, 0, 0, 60000, 117695.58, 117695.58, 196.16, null, null, null, null, 0),
  ('100002', '20261212', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0),
  ('100001', '20261213', '远澜示范店', 8, null, 3, 0, 1, 2, 1, 6, 40000, 0, 116923.08, 11692308, 292.31, 25000, 5150, 20.6, 515000, 1, 100, 0, null, 0, 10000, 0, 0, 0, 0, 0, 0, 0, 60000, 117695.58, 117695.58, 196.16, null, null, null, null, 0),
  ('100002', '20261213', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0),
  ('100001', '20261214', '远澜示范店', 8, null, 3, 0, 1, 2, 1, 6, 40000, 0, 116923.08, 11692308, 292.31, 25000, 5150, 20.6, 515000, 1, 100, 0, null, 0, 10000, 0, 0, 0, 0, 0, 0, 0, 60000, 117695.58, 117695.58, 196.16, null, null, null, null, 0),
  ('100002', '20261214', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0),
  ('100001', '20261215', '远澜示范店', 8, 1, 3, 0, 1, 2, 1, 6, 40000, 0, 116923.08, 11692308, 292.31, 25000, 5150, 20.6, 515000, 1, 100, 0, null, 0, 10000, 0, 0, 0, 0, 0, 0, 0, 60000, 117695.58, 117695.58, 196.16, null, null, null, null, 0),
  ('100002', '20261215', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0),
  ('100001', '20261216', '远澜示范店', 8, null, 3, 0, 1, 2, 1, 6, 40000, 0, 116923.08, 11692308, 292.31, 25000, 5150, 20.6, 515000, 1, 100, 0, null, 0, 10000, 0, 0, 0, 0, 0, 0, 0, 60000, 117695.58, 117695.58, 196.16, null, null, null, null, 0),
  ('100002', '20261216', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0),
  ('100001', '20261217', '远澜示范店', 8, null, 3, 0, 1, 2, 1, 6, 40000, 0, 116923.08, 11692308, 292.31, 25000, 5150, 20.6, 515000, 1, 100, 0, null, 0, 10000, 0, 0, 0, 0, 0, 0, 0, 60000, 117695.58, 117695.58, 196.16, null, null, null, null, 0),
  ('100002', '20261217', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0);

insert into b_jxjdgk_xyy_1 (jxsh, rq, gsmc, xlzb, drdd, ljdd, drxl, ljxl, sydd, ydqjfdd, cbcj, zjcjzb, drcj, ljcj, dccj, zjcjdcl, bfzb, dyljbf, bfdcl, dtbfys, sjtbts, tbl, lzdkjs, lzsxf, lzdkl, zhzb, dyljzh, zhdcl, dtzhys, spts, spfwf, dtfwf, fwfsql, cjzb, ljzcj, dtzcj, dcl, dyddmb, dylj, ztsl, kc, zhcj, xsy, xsjl, ndmb, nddc, nddcl, xldcl, dkzb, lzdcl, spzb, spdcl)
values
  ('100001', '20261201', '远澜示范店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100002', '20261201', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100001', '20261202', '远澜示范店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100002', '20261202', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100001', '20261203', '远澜示范店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100002', '20261203', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100001', '20261204', '远澜示范店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100002', '20261204', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100001', '20261205', '远澜示范店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100002', '20261205', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100001', '20261206', '远澜示范店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100002', '20261206', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100001', '20261207', '远澜示范店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100002', '20261207', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100001', '20261208', '远澜示范店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100002', '20261208', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100001', '20261209', '远澜示范店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100002', '20261209', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100001', '20261210', '远澜示范店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100002', '20261210', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100001', '20261211', '远澜示范店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100002', '20261211', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100001', '20261212', '远澜示范店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100002', '20261212', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100001', '20261213', '远澜示范店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100002', '20261213', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100001', '20261214', '远澜示范店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100002', '20261214', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100001', '20261215', '远澜示范店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100002', '20261215', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100001', '20261216', '远澜示范店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100002', '20261216', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100001', '20261217', '远澜示范店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null),
  ('100002', '20261217', '远澜城西店', null, null, null, 0, 0, null, 0, null, null, 0, 0, 0, null, null, 0, null, 0, 0, 0, 0, null, 0, null, 0, null, 0, 0, 0, 0, 0, null, 0, 0, null, null, null, null, null, 0, null, null, null, null, null, null, null, null, null, null);

insert into jxstjzb (jxsh, rq, xsgsdm, fxc, swdb, jxsjc, kls, jks, cjs, scsjs, hfrs, zjrs, zbrs, sgrs, hgrs, cjl, scsjl, hfl, zjl, zbl, sgl, hgl, rjrjds)
values
  ('100001', '20261201', 'X01', '华东大区', '杭州办事处', '远澜示范店', 0, 1, 0, 1, 1, 0, 0, 0, 1, 0, 100, 100, 0, 0, 0, 100, 1),
  ('100001', '20261202', 'X01', '华东大区', '杭州办事处', '远澜示范店', 0, 1, 0, 0, 2, 0, 1, 1, 0, 0, 0, 200, 0, 100, 100, 0, 1),
  ('100001', '20261203', 'X01', '华东大区', '杭州办事处', '远澜示范店', 0, 1, 1, 1, 2, 0, 0, 1, 0, 100, 100, 200, 0, 0, 100, 0, 1),
  ('100001', '20261204', 'X01', '华东大区', '杭州办事处', '远澜示范店', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  ('100001', '20261205', 'X01', '华东大区', '杭州办事处', '远澜示范店', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  ('100001', '20261206', 'X01', '华东大区', '杭州办事处', '远澜示范店', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  ('100001', '20261207', 'X01', '华东大区', '杭州办事处', '远澜示范店', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  ('100001', '20261208', 'X01', '华东大区', '杭州办事处', '远澜示范店', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  ('100001', '20261209', 'X01', '华东大区', '杭州办事处', '远澜示范店', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  ('100001', '20261210', 'X01', '华东大区', '杭州办事处', '远澜示范店', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  ('100001', '20261211', 'X01', '华东大区', '杭州办事处', '远澜示范店', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  ('100001', '20261212', 'X01', '华东大区', '杭州办事处', '远澜示范店', 0, 1, 1, 1, 1, 0, 0, 0, 0, 100, 100, 100, 0, 0, 0, 0, 1),
  ('100001', '20261213', 'X01', '华东大区', '杭州办事处', '远澜示范店', 0, 1, 0, 1, 1, 0, 0, 1, 0, 0, 100, 100, 0, 0, 100, 0, 1),
  ('100001', '20261214', 'X01', '华东大区', '杭州办事处', '远澜示范店', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 100, 0, 1),
  ('100001', '20261215', 'X01', '华东大区', '杭州办事处', '远澜示范店', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  ('100001', '20261216', 'X01', '华东大区', '杭州办事处', '远澜示范店', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 100, 0, 1),
  ('100001', '20261217', 'X01', '华东大区', '杭州办事处', '远澜示范店', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

insert into jxskhzb (jxsh, yd, jxsjc, fxc, swdb, yzdwcl, nzdwcl, ytcwcl, ntcwcl, kcdbl, xszzl, tczzl, htwcl)
values
  ('100001', '202612', '远澜示范店', '华东大区', '杭州办事处', 37.5, 35.71, 75, 57.14, 112.5, 50, 200, 33.33),
  ('100002', '202612', '远澜城西店', '', '', 0, 0, 0, 0, 0, 0, 0, 0),
  ('100001', '202611', '远澜示范店', '华东大区', '杭州办事处', 33.33, 14.29, 33.33, 14.29, 150, 0, 0, 0),
  ('100002', '202611', '远澜城西店', '', '', 0, 0, 0, 0, 0, 0, 0, 0);

