-- Demo installation, part 8b: what follows the orders of dealer "100001": waybills with their
-- vehicles and transit log, discount requests, fee applications, the current accounts of every
-- category, settled orders with their fees, transfers to and from the second dealer "100002" and
-- returns to the manufacturer, and the warehouses. The vehicles here are their own: the waybill
-- still on the way carries vehicles known only to the vehicle records, the transfer shipped to the
-- demo dealer carries vehicles of the second dealer's stock.

-- The second dealer of the sales company, the receiver and sender of transfers.
insert into jxsk (jxsh, jxsjc, jxsmc, jhsb, szsf, szcs, szqx, yb, dhqh, dz, email, cz, kyrq, ssqy, lxr,
                  lxrzw, lxrdh, shdz, shrxm, shrlxdh, CP, zt, xsgsdm, fxc, swdb, cpht, xsdh, fr, bz)
values ('100002', '远澜城西店', '远澜城西汽车销售服务有限公司', '0', '浙江省', '杭州市', '余杭区', '311100',
        '0571', '浙江省杭州市余杭区文一西路1号', 'west@example.com', '0571-88890001', '20260301', '余杭区',
        '王强', '销售经理', '13900000001', '浙江省杭州市余杭区文一西路1号', '王强', '13900000001', '远澜', '1',
        'X01', '华东大区', '杭州办事处', '浙A', '0571-88890000', '王强', '演示数据');

-- Warehouses that take returned vehicles back.
insert into ckb (ckh) values ('总库'), ('城东库'), ('城西库');

-- Waybills: one accepted (the vehicles of the December stock-in), one on the way with three
-- vehicles to accept.
insert into ysxxml (jxsh, ydh, xszyh, wlsh, wlsjc, ysfs, ysjjsj, ysjjr, szsf, sdcs, lc, jhdd, cls, yjddsj, sjddsj,
                    lxr, lxrdh, yss, zt, yf, bz, bs, szck, sjlxr, sjlxdh, pf, pfmemo)
values
  ('100001', 'YD26120501', '2026120001', 'WL001', '顺达物流', '公路', '20261203080000', '赵刚', '浙江省', '杭州市',
   180, '浙江省杭州市西湖区示范路88号', 4, '20261205120000', '20261205100000', '李娜', '13800000002', 4, '2',
   2400, '演示数据', 1, '总库', '孙师傅', '13700000001', 9, '准时'),
  ('100001', 'YD26121601', '2026120002', 'WL001', '顺达物流', '公路', '20261216070000', '赵刚', '浙江省', '杭州市',
   180, '浙江省杭州市西湖区示范路88号', 3, '20261218120000', null, '李娜', '13800000002', 0, '1', 1800, '演示数据',
   1, '总库', '钱师傅', '13700000002', null, null);

insert into clmxzk (jxsh, dph, zt, jxsjc, wlh, cx, xh, ys, pzlx, ns, xzj, scrq, fdjh, bsxh, hgzh, pch, ydh, xszyh,
                    xsj, jj, pp, fgsh, memo)
values
  ('100001', 'LYLS5CA26TK000301', '3', '远澜示范店', 'YLS5015TAT26HHXWHT', '远澜S5', 'S5 1.5T 自动豪华型', '珍珠白',
   '豪华型', '黑色', '全景天窗', '20261201', 'E15T26000301', 'G26000301', 'WCA26K000301', 'P2612003', 'YD26121601',
   '2026120002', 139800, 125000, '远澜', '', '演示数据'),
  ('100001', 'LYLS5CA26TK000302', '3', '远澜示范店', 'YLS5015TAT26HHXWHT', '远澜S5', 'S5 1.5T 自动豪华型', '珍珠白',
   '豪华型', '黑色', null, '20261201', 'E15T26000302', 'G26000302', 'WCA26K000302', 'P2612003', 'YD26121601',
   '2026120002', 139800, 125000, '远澜', '', '演示数据'),
  ('100001', 'LYLS5CA26TK000303', '3', '远澜示范店', 'YLS5015TAT26HHXBLK', '远澜S5', 'S5 1.5T 自动豪华型', '曜石黑',
   '豪华型', '黑色', null, '20261202', 'E15T26000303', 'G26000303', 'WCA26K000303', 'P2612003', 'YD26121601',
   '2026120002', 139800, 125000, '远澜', '', '演示数据');

insert into ysxxltnr (ydh, sj, szdd, czy, bz)
values
  ('YD26120501', '20261203080000', '远澜总装厂', '赵刚', '装车发运'),
  ('YD26120501', '20261204090000', '嘉兴服务区', '孙师傅', '途中'),
  ('YD26120501', '20261205100000', '远澜示范店', '孙师傅', '到达'),
  ('YD26121601', '20261216070000', '远澜总装厂', '赵刚', '装车发运'),
  ('YD26121601', '20261217080000', '苏州中转库', '钱师傅', '途中');

-- Settled orders of November with the fees credited on them, and two orders still open with a
-- discount request and fee applications each (one of them confirmed).
insert into ddml (xszyh, zyh, jxsh, ddh, dhlx, dhsj, dhr, dhs, dhje, zt, sdcs, jhdd, shrxm, shrlxdh, dj, xsgsdm,
                  fxc, swdb, khyd, dhz, yjjlbl, xzf, khzcf, ggf, ssdzcf, cxf, yjjlf, flf, wlyyf, cjf, qtf, tpyhf,
                  sls, ghs, fhs, yss, shr, shsj, gzr, gzsj, syckje, slje)
values
  ('2026110011', '2026100001', '100001', 'M261100011', '正常订货', '20261105093000', '管理员', 4, 500000, '8',
   '杭州市', '浙江省杭州市西湖区示范路88号', '李娜', '13800000002', 'A', 'X01', '华东大区', '杭州办事处',
   '202611', '第一周', 0.5, 6000, 2000, 0, 4000, 1000, 800, 8000, 1200, 0, 0, 0, 4, 4, 4, 4, '管理员',
   '20261210150000', '管理员', '20261210150000', 480000, 500000),
  ('2026110012', '2026100001', '100001', 'M261100012', '正常订货', '20261112093000', '管理员', 2, 191000, '8',
   '杭州市', '浙江省杭州市西湖区示范路88号', '李娜', '13800000002', 'A', 'X01', '华东大区', '杭州办事处',
   '202611', '第二周', 0, 0, 0, 0, 0, 0, 0, 3000, 1000, 0, 0, 0, 2, 2, 2, 2, '管理员', '20261211100000', '管理员',
   '20261211100000', 191000, 191000),
  ('2026110013', '2026100001', '100001', 'M261100013', '正常订货', '20261120093000', '管理员', 2, 250000, '0',
   '杭州市', '浙江省杭州市西湖区示范路88号', '李娜', '13800000002', 'A', 'X01', '华东大区', '杭州办事处',
   '202611', '第三周', 0, 0, 1500, 0, 0, 0, 0, 0, 900, 0, 0, 0, 0, 0, 0, 0, null, null, null, null, null, null),
  ('2026110014', '2026100001', '100001', 'M261100014', '正常订货', '20261125093000', '管理员', 2, 250000, '3',
   '杭州市', '浙江省杭州市西湖区示范路88号', '李娜', '13800000002', 'A', 'X01', '华东大区', '杭州办事处',
   '202611', '第四周', 0, 0, 1500, 0, 0, 0, 0, 0, 900, 0, 0, 0, 2, 0, 0, 0, null, null, null, null, null, 250000);

insert into ddnr (xszyh, wlh, cx, xh, pzlx, ys, ns, cpms, cxzt, xzj, xsbz, dj, dhs, sls, ghs, fhs, yss, flf,
                  khzcf, ggf, ssdzcf, cxf, yjjlf, wlyyf)
values
  ('2026110011', 'YLS5015TAT26HHXWHT', '远澜S5', 'S5 1.5T 自动豪华型', '豪华型', '珍珠白', '黑色',
   '远澜S5 1.5T 自动豪华型 珍珠白', null, '全景天窗', null, 125000, 2, 2, 2, 2, 2, 2000, 500, 0, 1000, 250, 200,
   300),
  ('2026110011', 'YLS5015TAT26HHXBLK', '远澜S5', 'S5 1.5T 自动豪华型', '豪华型', '曜石黑', '黑色',
   '远澜S5 1.5T 自动豪华型 曜石黑', null, '真皮座椅', null, 125000, 2, 2, 2, 2, 2, 2000, 500, 0, 1000, 250, 200,
   300),
  ('2026110012', 'YLE3015LAT26JYXWHT', '远澜E3', 'E3 1.5L 自动精英型', '精英型', '珍珠白', '黑色',
   '远澜E3 1.5L 自动精英型 珍珠白', null, null, null, 95500, 2, 2, 2, 2, 2, 1500, 0, 0, 0, 0, 0, 500),
  ('2026110013', 'YLS5015TAT26HHXWHT', '远澜S5', 'S5 1.5T 自动豪华型', '豪华型', '珍珠白', '黑色',
   '远澜S5 1.5T 自动豪华型 珍珠白', null, null, null, 125000, 1, 0, 0, 0, 0, 0, 750, 0, 0, 0, 0, 450),
  ('2026110013', 'YLS5015TAT26QJXGRY', '远澜S5', 'S5 1.5T 自动旗舰型', '旗舰型', '星河灰', '棕色',
   '远澜S5 1.5T 自动旗舰型 星河灰', null, null, null, 125000, 1, 0, 0, 0, 0, 0, 750, 0, 0, 0, 0, 450),
  ('2026110014', 'YLS5015TAT26HHXBLK', '远澜S5', 'S5 1.5T 自动豪华型', '豪华型', '曜石黑', '黑色',
   '远澜S5 1.5T 自动豪华型 曜石黑', null, null, null, 125000, 2, 2, 0, 0, 0, 0, 750, 0, 0, 0, 0, 450);

insert into dhbgml (jxsh, jhzyh, bgr, bgrq, qrr, qrrq, zt, memo)
values
  ('100001', '2026110013', '管理员', '20261201', null, null, '1', '季末冲量申请特价'),
  ('100001', '2026110014', '管理员', '20261202', '厂家商务', '20261205', '2', '已确认');

insert into dhbgnr (jhzyh, wlh, cpms, jhs, dj, sqdj, yhdj, memo)
values
  ('2026110013', 'YLS5015TAT26HHXWHT', '远澜S5 1.5T 自动豪华型 珍珠白', 1, 125000, 121000, null, '演示数据'),
  ('2026110014', 'YLS5015TAT26HHXBLK', '远澜S5 1.5T 自动豪华型 曜石黑', 2, 125000, 120000, 122000, '演示数据');

insert into wlyysqml (jxsh, xszyh, jxsjc, zt, sqr, sqsj, qrr, qrsj, je, sqje, qrje, memo)
values
  ('100001', '2026110013', '远澜示范店', '0', '管理员', '20261202100000', null, null, 900, 1500, null, '演示数据'),
  ('100001', '2026110014', '远澜示范店', '1', '管理员', '20261203100000', '厂家商务', '20261206100000', 900, 1800,
   1600, '演示数据');

insert into khzcsqml (jxsh, xszyh, jxsjc, zt, sqr, sqsj, qrr, qrsj, je, sqje, qrje, memo)
values
  ('100001', '2026110013', '远澜示范店', '0', '管理员', '20261202110000', null, null, 1500, 2000, null, '演示数据'),
  ('100001', '2026110014', '远澜示范店', '1', '管理员', '20261203110000', '厂家商务', '20261206110000', 1500, 2500,
   2200, '演示数据');

-- The current accounts with the sales company "X01": two entries in every category.
insert into wlz (jxsh, xsgsdm, bh, sj, pzh, zy, yf, ys, ye) values
  ('100001', 'X01', '2026120001', '20261201090000', 'PZ2612001', '车款打款', 500000, 0, 500000),
  ('100001', 'X01', '2026120002', '20261210150000', 'PZ2612002', '订单2026110011结算扣款', 0, 480000, 20000);
insert into wlz_cjf (jxsh, xsgsdm, bh, sj, pzh, zy, yf, ys, ye) values
  ('100001', 'X01', '2026120001', '20261202090000', 'PZ2612101', '冲减费入账', 3000, 0, 3000),
  ('100001', 'X01', '2026120002', '20261211090000', 'PZ2612102', '冲减费使用', 0, 1000, 2000);
insert into wlz_ggf (jxsh, xsgsdm, bh, sj, pzh, zy, yf, ys, ye) values
  ('100001', 'X01', '2026120001', '20261202090000', 'PZ2612201', '额内广宣费入账', 6000, 0, 6000),
  ('100001', 'X01', '2026120002', '20261212090000', 'PZ2612202', '广宣费使用', 0, 2500, 3500);
insert into wlz_khzcf (jxsh, xsgsdm, bh, sj, pzh, zy, yf, ys, ye) values
  ('100001', 'X01', '2026120001', '20261202090000', 'PZ2612301', '信息奖励入账', 5000, 0, 5000),
  ('100001', 'X01', '2026120002', '20261210150000', 'PZ2612302', '订单2026110011冲款', 0, 2000, 3000);
insert into wlz_cxf (jxsh, xsgsdm, bh, sj, pzh, zy, yf, ys, ye) values
  ('100001', 'X01', '2026120001', '20261202090000', 'PZ2612401', '终端促销费入账', 4000, 0, 4000),
  ('100001', 'X01', '2026120002', '20261210150000', 'PZ2612402', '订单2026110011冲款', 0, 1000, 3000);
insert into wlz_yjjlf (jxsh, xsgsdm, bh, sj, pzh, zy, yf, ys, ye) values
  ('100001', 'X01', '2026120001', '20261202090000', 'PZ2612501', '业绩奖励入账', 2000, 0, 2000),
  ('100001', 'X01', '2026120002', '20261210150000', 'PZ2612502', '订单2026110011冲款', 0, 800, 1200);
insert into wlz_wlyyf (jxsh, xsgsdm, bh, sj, pzh, zy, yf, ys, ye) values
  ('100001', 'X01', '2026120001', '20261202090000', 'PZ2612601', '网络运营费入账', 8000, 0, 8000),
  ('100001', 'X01', '2026120002', '20261210150000', 'PZ2612602', '订单2026110011冲款', 0, 1200, 6800);

-- Transfers: drawn up, approved and accepted by the demo dealer's sender side, and one the second
-- dealer shipped to the demo dealer with three vehicles of its stock.
insert into dbml (jxsh, zyh, yjxsh, yjxsjc, jxsjc, dbfs, cls, yss, zt, sqr, sqsj, shr, shsj, ysr, yssj, memo)
values
  ('100002', '2026120001', '100001', '远澜示范店', '远澜城西店', '公司调车', 1, 0, '0', '管理员', '20261214100000',
   null, null, null, null, '演示数据'),
  ('100002', '2026120002', '100001', '远澜示范店', '远澜城西店', '公司调车', 1, 0, '1', '管理员', '20261215100000',
   '管理员', '20261215110000', null, null, '演示数据'),
  ('100001', '2026120003', '100002', '远澜城西店', '远澜示范店', '厂家调车', 3, 0, '2', '王强', '20261216100000',
   '王强', '20261216110000', null, null, '演示数据'),
  ('100002', '2026120004', '100001', '远澜示范店', '远澜城西店', '公司调车', 1, 1, '3', '管理员', '20261205100000',
   '管理员', '20261205110000', '王强', '20261207100000', '演示数据');

insert into dbnr (zyh, dph, cx, xh, clys, kw, xkw, zt, ysr, yssj, fdjh, bsxh, hgzh, wlh)
values
  ('2026120001', 'LYLE3CA26TK000203', '远澜E3', 'E3 1.5L 自动精英型', '曜石黑', 'B-02', null, '0', null, null,
   'E15L26000203', 'N2600203', 'WCA26K000203', 'YLE3015LAT26JYXBLK'),
  ('2026120002', 'LYLS5CA26TK000103', '远澜S5', 'S5 1.5T 自动旗舰型', '星河灰', 'A-03', null, '0', null, null,
   'E15T26000103', 'N2600103', 'WCA26K000103', 'YLS5015TAT26QJXGRY'),
  ('2026120003', 'LYLS5CA26TK000401', '远澜S5', 'S5 1.5T 自动豪华型', '珍珠白', 'W-01', null, '0', null, null,
   'E15T26000401', 'N2600401', 'WCA26K000401', 'YLS5015TAT26HHXWHT'),
  ('2026120003', 'LYLS5CA26TK000402', '远澜S5', 'S5 1.5T 自动豪华型', '珍珠白', 'W-02', null, '0', null, null,
   'E15T26000402', 'N2600402', 'WCA26K000402', 'YLS5015TAT26HHXWHT'),
  ('2026120003', 'LYLE3CA26TK000403', '远澜E3', 'E3 1.5L 自动精英型', '珍珠白', 'W-03', null, '0', null, null,
   'E15L26000403', 'N2600403', 'WCA26K000403', 'YLE3015LAT26JYXWHT'),
  ('2026120004', 'LYLE3CA25TK000052', '远澜E3', 'E3 1.5L 手动舒适型', '烈焰红', 'B-01', 'W-09', '1', '王强',
   '20261207100000', 'E15L25000052', null, 'WCA25K000052', 'YLE3015LMT25SSXRED');

insert into clmxzk (jxsh, dph, zt, jxsjc, wlh, cx, xh, ys, pzlx, ns, scrq, fdjh, bsxh, hgzh, pch, kw, xszyh, xsj,
                    jj, pp, fgsh, rkr, rkrq, rksj, memo)
values
  ('100002', 'LYLS5CA26TK000401', '7', '远澜城西店', 'YLS5015TAT26HHXWHT', '远澜S5', 'S5 1.5T 自动豪华型', '珍珠白',
   '豪华型', '黑色', '20261101', 'E15T26000401', 'N2600401', 'WCA26K000401', 'P2611009', 'W-01', '2026110091',
   139800, 125000, '远澜', '', '王强', '20261120', '20261120100000', '演示数据'),
  ('100002', 'LYLS5CA26TK000402', '7', '远澜城西店', 'YLS5015TAT26HHXWHT', '远澜S5', 'S5 1.5T 自动豪华型', '珍珠白',
   '豪华型', '黑色', '20261101', 'E15T26000402', 'N2600402', 'WCA26K000402', 'P2611009', 'W-02', '2026110091',
   139800, 125000, '远澜', '', '王强', '20261120', '20261120100000', '演示数据'),
  ('100002', 'LYLE3CA26TK000403', '7', '远澜城西店', 'YLE3015LAT26JYXWHT', '远澜E3', 'E3 1.5L 自动精英型', '珍珠白',
   '精英型', '黑色', '20261102', 'E15L26000403', 'N2600403', 'WCA26K000403', 'P2611009', 'W-03', '2026110091',
   92800, 82500, '远澜', '', '王强', '20261120', '20261120100000', '演示数据');

insert into jxs_clkc (jxsh, fgsh, dph, wlh, cx, xh, ys, pzlx, ns, fdjh, bsxh, hgzh, pch, jj, xsj, kw, ck, ysr,
                      ysrksj, rksj, zt, pp, xszyh)
values
  ('100002', '', 'LYLS5CA26TK000401', 'YLS5015TAT26HHXWHT', '远澜S5', 'S5 1.5T 自动豪华型', '珍珠白', '豪华型', '黑色',
   'E15T26000401', 'N2600401', 'WCA26K000401', 'P2611009', 125000, 139800, 'W-01', '城西库', '王强',
   '20261120100000', '20261120100000', '0', '远澜', '2026110091'),
  ('100002', '', 'LYLS5CA26TK000402', 'YLS5015TAT26HHXWHT', '远澜S5', 'S5 1.5T 自动豪华型', '珍珠白', '豪华型', '黑色',
   'E15T26000402', 'N2600402', 'WCA26K000402', 'P2611009', 125000, 139800, 'W-02', '城西库', '王强',
   '20261120100000', '20261120100000', '0', '远澜', '2026110091'),
  ('100002', '', 'LYLE3CA26TK000403', 'YLE3015LAT26JYXWHT', '远澜E3', 'E3 1.5L 自动精英型', '珍珠白', '精英型', '黑色',
   'E15L26000403', 'N2600403', 'WCA26K000403', 'P2611009', 82500, 92800, 'W-03', '城西库', '王强',
   '20261120100000', '20261120100000', '0', '远澜', '2026110091');

-- Returns to the manufacturer of the settled order 2026110011: saved, approved (passed) and
-- accepted by the manufacturer.
insert into tcclml (jxsh, zyh, zt, lx, jxsjc, xszyh, xsgsdm, szck, rq, czymc, sqmemo, shr, shsj, shzt, shmemo,
                    ysr, yssj, fyr, fysj)
values
  ('100001', '2026120001', '1', '质量退车', '远澜示范店', '2026110011', 'X01', '总库', '20261212', '管理员',
   '漆面瑕疵', null, null, null, null, null, null, null, null),
  ('100001', '2026120002', '2', '质量退车', '远澜示范店', '2026110011', 'X01', '总库', '20261213', '管理员',
   '异响', '厂家商务', '20261214100000', '1', '同意退车', null, null, null, null),
  ('100001', '2026120003', '4', '库存调整', '远澜示范店', '2026110012', 'X01', '城东库', '20261205', '管理员',
   '库存调整', '厂家商务', '20261206100000', '1', '同意退车', '厂家仓库', '20261210100000', '管理员',
   '20261207100000');

insert into tcclnr (zyh, dph, wlh, xh, ys, pzlx, ns, kw, memo)
values
  ('2026120001', 'LYLS5CA26TK000901', 'YLS5015TAT26HHXWHT', 'S5 1.5T 自动豪华型', '珍珠白', '豪华型', '黑色', 'A-09',
   '漆面瑕疵'),
  ('2026120002', 'LYLS5CA26TK000902', 'YLS5015TAT26HHXBLK', 'S5 1.5T 自动豪华型', '曜石黑', '豪华型', '黑色', 'A-09',
   '异响'),
  ('2026120003', 'LYLE3CA26TK000903', 'YLE3015LAT26JYXWHT', 'E3 1.5L 自动精英型', '珍珠白', '精英型', '黑色', 'B-09',
   '库存调整');
