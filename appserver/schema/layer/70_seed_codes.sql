-- Code lists of the base settings. Prospect classes exist once without a dealer and once for
-- the template dealer "888888" (id gives the order of pick lists); policy kinds "000000" are
-- shared by all dealers.

-- The classes as they stand now replace those the early steps made.
delete from b_khlb;

insert into b_khlb (id, lb, ms, ts, jxsh) values
  (1, 'O级', '现场成交', 0, null),
  (2, 'H级', '7天成交', 1, null),
  (3, 'A级', '15天成交', 3, null),
  (4, 'B级', '1月成交', 7, null),
  (5, 'C级', '3月成交', 15, null),
  (6, 'O级', '现场成交', 0, '888888'),
  (7, 'H级', '7天成交', 1, '888888'),
  (8, 'A级', '15天成交', 3, '888888'),
  (9, 'B级', '1月成交', 7, '888888'),
  (10, 'C级', '3月成交', 15, '888888');

insert into b_hs (id, hszwm, hsywm, csgs, fhlx, yt, jl, memo) values
  ('1', '2', '3', 4, '5', '6', '7', '8'),
  ('2', '入库统计', 'QIRN_VT_RK', 3, 'String', '入库统计类', 'QIRN_VT_RK(A4,20130901,20120930)', '该函数调用后返回一个入库统计的结果'),
  ('3', '销售统计', 'QIRN_VT_SX', 3, 'String', '销售统计类', 'QIRN_VT_SX(A4,20130901,20120930)', '该函数调用后返回一个销售统计的结果'),
  ('4', '库存统计', 'QIRN_VT_KC', 3, 'String', '库存统计类', 'QIRN_VT_KC(A4,20130901,20120930)', '该函数调用后返回一个库存统计的结果'),
  ('5', '库存统计2', 'QIRN_VT_KC(cx,rq1,rq2)', 3, 'String', '库存统计类2', 'QIRN_VT_KC(A4,20130901,20120930)', '该函数调用后返回一个库存统计的结果');

insert into b_dkhlx (dm, mc) values
  ('dkhjd', '酒店航空'),
  ('dkhls', '历史大用户'),
  ('dkhqy', '知名企业'),
  ('dkhyb', '一般大客户'),
  ('dkhyg', '员工购车'),
  ('dkhzc', '忠诚用户'),
  ('dkhzf', '政府军警'),
  ('dkhzl', '租赁大用户');

insert into b_swzc (jxsh, dm, cllb, clmc) values
  ('000000', '0101', '金融', '整款购车'),
  ('000000', '0102', '金融', '分期购车'),
  ('000000', '0201', '大客户', '政府军警'),
  ('000000', '0202', '大客户', '知名企业');

insert into b_xslx (dm, mc) values
  ('01', '直销'),
  ('02', '批发'),
  ('03', '转卖');

insert into b_xstj (dm, mc) values
  ('01', '外销'),
  ('02', '报批'),
  ('03', '本品牌置换'),
  ('04', '非本品牌置换'),
  ('05', '军车'),
  ('06', '其他'),
  ('07', '他店置换'),
  ('08', '摇号');

insert into shnrwh (nr, px) values
  ('订单确认', 1),
  ('预收处理', 2),
  ('结帐处理', 3),
  ('开票处理', 4);
