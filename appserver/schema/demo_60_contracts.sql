-- Demo installation, part 6: sales contracts of dealer "100001" with their receipts.
--   2612000001  已交车 (4), settled (cwzt 3): 吴女士, stock vehicle LYLS5CA26TK000101, archived in
--               demo_70_archive.sql (which takes the vehicle out of stock)
--   2612000002  已确认 (1), pre-received (cwzt 2): 郑先生, reserves LYLS5CA26TK000102
--   2612000003  未确认 (0), order contract (订车) without a vehicle yet: 钱女士

-- The insurer the contracts name.
insert into b_bxgs (dm, mc, jqxfl, syxfl, ybfl, csryxfl, qtxfl)
select '01', '远澜示范财产保险', 4, 15, 0, 10, 10
where not exists (select 1 from b_bxgs where mc = '远澜示范财产保险');

insert into xsht (htbh, jxsh, fgsh, fgsjc, zt, cwzt, ywlx, gclx, xslx, xstj, rq, qyrq, qydz, qrr, qrsj, czy,
                  UpdateRQ, gkjdh, yhmc, dz, yb, dh, lxr, lxrdh, sfzh, gcyt, sf, cs, xq, szqy, xxly, clsyd,
                  memo, xsy, pp, cx, xh, wlh, cpms, clys, pzlx, ns, bsxh, dph, fdjh, hgzh, jj, wddbj, xsjlj,
                  cbj, ck, yhje, yhr, ygck, fkfs, ylf, bxf, bxfhj, cbgs, bxfkfs, zssyx, bxyhdf, qybtdf,
                  zhbtdf, dkhbtdf, mhq, ty, tjzt, ypqrzt, flzt, ygzje, yfk, qkje, dj, jcdd, yjjcrq, jcrq, jcsj,
                  jcr, khjcr, kprq, kpr, kpje, kpmc, fph, fplx, ysck, ysbxf, yszje, sjck, sjbxf, sjzje, tkje,
                  jssj)
values
  ('2612000001', '100001', '', '', '4', '3', '新车销售', '现车', '直销', '其他', '20261203', '20261203',
   '本公司', '李娜', '20261203160000', '王芳', '2026-12-10 10:00:00', 'G261200002', '吴女士',
   '浙江省杭州市西湖区文一路100号', '310000', '', '吴女士', '13900000002', '330106199001010022', '家用',
   '浙江省', '杭州市', '西湖区', '西湖区', '朋友介绍', '本地', '演示数据', '王芳', '远澜', '远澜S5',
   'S5 1.5T 自动豪华型', 'YLS5015TAT26HHXWHT', '远澜S5 1.5T 自动豪华型 珍珠白', '珍珠白', '豪华型', '黑色',
   'N2600101', 'LYLS5CA26TK000101', 'E15T26000101', 'WCA26K000101', 125000, 131800, 134800, 126000, 139800,
   3000, '李娜', 136800, '现款', 950, 4200, 5150, '远澜示范财产保险', '代收', '否', '否', '否', '否', '否',
   '无', '无', '0', '0', '0', 141950, 141950, 0, 0, '本公司', '20261210', '20261210', '100000', '王芳',
   '吴女士', '20261208', '李娜', 136800, '吴女士', '26120801', '机动车', 136800, 5150, 141950, 136800, 5150,
   141950, 0, '20261210093000'),
  ('2612000002', '100001', '', '', '1', '2', '新车销售', '现车', '直销', '其他', '20261212', '20261212',
   '本公司', '李娜', '20261212170000', '张伟', '2026-12-12 17:10:00', 'G261200003', '郑先生',
   '浙江省杭州市余杭区良渚路8号', '311100', '', '郑先生', '13900000003', '330110198505050031', '家用',
   '浙江省', '杭州市', '余杭区', '余杭区', '网络媒体', '本地', '演示数据', '张伟', '远澜', '远澜S5',
   'S5 1.5T 自动豪华型', 'YLS5015TAT26HHXBLK', '远澜S5 1.5T 自动豪华型 曜石黑', '曜石黑', '豪华型', '黑色',
   'N2600102', 'LYLS5CA26TK000102', 'E15T26000102', 'WCA26K000102', 125000, 131800, 134800, 126000, 139800,
   2000, '张伟', 137800, '现款', 950, 4000, 4950, '远澜示范财产保险', '代收', '否', '否', '否', '否', '否',
   '无', '无', '0', '0', '0', 142750, 30000, 112750, 0, '本公司', '20261220', '', '', '', '', '', '', 0, '',
   '', '', 30000, 0, 30000, 0, 0, 0, 0, ''),
  ('2612000003', '100001', '', '', '0', '1', '新车销售', '订车', '直销', '其他', '20261215', '20261215',
   '本公司', '', '', '张伟', '2026-12-15 17:00:00', 'G261200004', '钱女士', '浙江省杭州市滨江区', '310051',
   '', '钱女士', '13900000004', '330108199203030048', '家用', '浙江省', '杭州市', '滨江区', '滨江区',
   '电视广告', '本地', '演示数据', '张伟', '远澜', '远澜S5', 'S5 1.5T 自动旗舰型', 'YLS5015TAT26QJXWHT',
   '远澜S5 1.5T 自动旗舰型 珍珠白', '珍珠白', '旗舰型', '棕色', '', '', '', '', 0, 0, 0, 0, 159800, 0, '',
   159800, '现款', 950, 0, 950, '远澜示范财产保险', '代收', '否', '否', '否', '否', '否', '无', '无', '0', '0',
   '0', 160750, 0, 160750, 5000, '本公司', '20270115', '', '', '', '', '', '', 0, '', '', '', 0, 0, 0, 0, 0, 0,
   0, '');

update xsht set dhzq = '1个月', ddlx = '普通订单' where htbh = '2612000003';

-- A stored contract reserves its stock vehicle.
update jxs_clkc set zt = '1', xsy = '王芳', yhmc = '吴女士', qyrq = '20261203'
where dph = 'LYLS5CA26TK000101';
update jxs_clkc set zt = '1', xsy = '张伟', yhmc = '郑先生', qyrq = '20261212'
where dph = 'LYLS5CA26TK000102';

insert into htsk (zyh, jxsh, htbh, pzh, fksj, fklb, zy, fkfs, je, zcje, skr, czy, memo, bz, fgsh, fkr, zt, jzr,
                  jzsj, yh, dph)
values
  ('S261200001', '100001', '2612000001', '', '20261203163000', '预收', '合同预收款', '刷卡', 141950, 0,
   '李娜', '李娜', '', '1', '', '吴女士', '2', '李娜', '20261210093000', '', 'LYLS5CA26TK000101'),
  ('S261200002', '100001', '2612000002', '', '20261212171000', '预收', '合同预收款', '现金', 30000, 0,
   '李娜', '李娜', '', '1', '', '郑先生', '1', '', '', '', 'LYLS5CA26TK000102');

-- Discount approval: the positions that approve discounts with their levels, and a request of the
-- unconfirmed contract waiting for the sales manager.
insert into yhshjb (jxsh, shjb, zw) values ('100001', 1, '销售经理'), ('100001', 2, '销售总监');
insert into yhsh (htbh, bh, jxsh, lb, je, sqr, sqrq, sqnr, zt, shjb, shzw)
values ('2612000003', 1, '100001', '车辆优惠', 3000, '张伟', '20261215', '老客户介绍，申请加大优惠', '0', 1,
        '销售经理');

-- Sales price schemes of December: the first half-month approved, the second waiting.
insert into xsjgfa (yf, jxsh, lb, cx, xh, kcl, syxl, kcl3, jj, zdj, scj, xsj, zsbxf, zszhf, zsqtf, dczscb, dcfl,
                    dcml, rq, czy, memo, zt, shr, shsj, shyj)
values
  ('202612', '100001', '上半月计划', '远澜S5', 'S5 1.5T 自动豪华型', 3, 5, 0, 125000, 139800, 137000, 136800,
   1000, 1500, 0, 2500, 3000, 12300, '20261201', '张伟', '演示数据', '1', '李娜', '20261202100000', '同意'),
  ('202612', '100001', '下半月计划', '远澜S5', 'S5 1.5T 自动旗舰型', 2, 5, 1, 140000, 159800, 156000, 155800,
   1200, 2000, 300, 3500, 3000, 15300, '20261215', '张伟', '演示数据', '0', '', '', '');

-- A fleet-customer application waiting for its review, with its purchase lines.
insert into dkhsqbg (zyh, jxsh, jxsjc, zt, rq, gmdwmc, dwxz, address, postcode, customer_name, customer_position,
                     customer_tele, gcyt, czymc, item_des)
values ('D261200001', '100001', '远澜演示', '1', '20261214', '杭州市交通运输局', '政府', '杭州市解放路1号', '310000',
        '赵科长', '科长', '0571-87000001', '公务用车', '张伟', '公务用车更新，申请大客户政策');
insert into dkhsqnr (zyh, car_pb, xh, color, num, price, SupplyDate, memo)
values ('D261200001', '远澜S5', 'S5 1.5T 自动豪华型', '珍珠白', 5, 130000, '一个月', '加装行车记录仪'),
       ('D261200001', '远澜S5', 'S5 1.5T 自动旗舰型', '曜石黑', 3, 150000, '一个月', '');
