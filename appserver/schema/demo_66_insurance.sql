-- Demo installation, part 6c: the insurance agency of dealer "100001".
--   BD2612000001  已结帐 (2) for the delivered contract 2612000001 (吴女士), two claims
--   BD2612000002  未确认 (0) without a contract (a customer buying through the dealer's agency)
--   BD2612000003  已确认 (1) without a contract (a renewal of a customer's own car), one claim

insert into b_bxgs (dm, mc, jqxfl, syxfl, ybfl, csryxfl, qtxfl)
select '02', '东岳示范保险', 4, 12, 0, 8, 8
where not exists (select 1 from b_bxgs where mc = '东岳示范保险');

insert into bxdl (jxsh, fgsh, bdhm, sybdhm, htbh, jdrq, zt, shr, shsj, khlx, xsms, tbr, sbr, cbgs, tbrq, jbrq,
                  jfrq, qyrq, jcrq, lxr, lxdh, dz, xb, sfzh, jbr, jbrdm, fffs, dph, cph, xh, fdjh, clys, zws,
                  csx, dqx, dszzrx, dszzrxed, bjmpx, blpsx, jqx, ccs, bxf, qtx, hj, bxyhje, ss, bxcb, jqxfl,
                  syxfl, qtxfl, bxfh, xsy, ljpfje, memo, UpdateRQ)
values
  ('100001', '', 'BD2612000001', 'SY2612000001', '2612000001', '20261203', '2', '李娜', '20261205100000',
   '新保客户', '店销', '吴女士', '吴女士', '远澜示范财产保险', '20261203', '20271203', '20261203', '20261203',
   '20261210', '吴女士', '13900000002', '浙江省杭州市西湖区文一路100号', '女', '330106199001010022', '张伟',
   'YL001', '刷卡', 'LYLS5CA26TK000101', '浙A·D2601', '远澜S5', 'E15T26000101', '珍珠白', 5, 2600, 600, 800,
   '100万', 200, 0, 950, 360, 3840, 0, 5150, 0, 5150, 4200, 4, 15, 10, 320, '王芳', 3600, '演示数据',
   '2026-12-05 10:00:00'),
  ('100001', '', 'BD2612000002', '', '', '20261212', '0', '', '', '新保客户', '店销', '周先生',
   '周先生', '远澜示范财产保险', '20261212', '20271212', '20261212', '', '', '周先生', '13600000006',
   '浙江省杭州市余杭区良渚路18号', '男', '330110198706060035', '张伟', 'YL001', '现金', 'LSGPC52U0DF000606', '浙A·Q0606',
   '英朗', 'LDE000606', '曜石黑', 5, 2500, 500, 700, '100万', 150, 0, 950, 360, 3690, 0, 4950, 0, 4950,
   4000, 4, 15, 10, 0, '张伟', null, '演示数据', '2026-12-12 17:20:00'),
  ('100001', '', 'BD2612000003', 'SY2612000003', '', '20261214', '1', '李娜', '20261214150000', '续保客户',
   '传统直销', '孙先生', '孙先生', '东岳示范保险', '20261214', '20271214', '20261214', '', '', '孙先生',
   '13700000005', '浙江省杭州市拱墅区', '男', '330105198011110013', '李娜', 'YL002', '转账',
   'LSVAB2180E2000305', '浙A·K0305', '桑塔纳', 'CKE000305', '银色', 5, 1800, 400, 600, '50万', 120, 80, 950,
   300, 3000, 0, 4250, 250, 4000, 3500, 4, 12, 8, 0, '李娜', 1800, '演示数据', '2026-12-14 15:00:00');

insert into sglp (jxsh, bdhm, bh, cxrq, cxdd, cxms, pfje, pfrq, dsy, czy, rq, memo) values
  ('100001', 'BD2612000001', 1, '20261211', '杭州市西湖区文三路', '倒车时刮擦后保险杠', 1200, '20261213', '周定损', '李娜',
   '20261211', '演示数据'),
  ('100001', 'BD2612000001', 2, '20261214', '杭州市上城区解放路', '追尾，前大灯破损', 2400, '20261216', '周定损', '李娜',
   '20261214', '演示数据'),
  ('100001', 'BD2612000003', 1, '20261215', '杭州市拱墅区莫干山路', '车窗玻璃被砸', 1800, '20261216', '吴定损', '李娜',
   '20261215', '演示数据');

-- Extended-warranty memberships of the dealer's service station (its station number is blank in the
-- demo), in the after-sales store: one collected with its ledger row, one not collected yet.
insert into t_khxx_ycwy (fwzh, fc, bh, pp, xsbm, xsy, jsr, czmc, Sjh1, Sjh2, cph, dph, xh, lb, cl, nx, qsrq, jsrq,
                         hyf, sxf, bhsxfje, fkfs, jfrq, jfdh, fph, skr, zkje, zkrq, jyje, qyys, yftje, ftqsyf,
                         ftqsje_sl, qsyje, ftjsyf, cjspdqrq, czy, czrq, Bz3)
values
  ('', '', '2026120001', '远澜', '销售部', '王芳', '', '吴女士', '13900000002', '', '浙A·D2601',
   'LYLS5CA26TK000101', '远澜S5', '安心无忧', '新车首保', '6年/15万公里', '20261210', '20321210', 3600, 360,
   3240, '刷卡', '20261210', 'YB261201', '', '李娜', 0, '', 3240, 71, 51, '202612', 1, 51, '203210', '20291210',
   '李娜', '2026-12-10 11:00:00', '演示数据'),
  ('', '', '2026120002', '远澜', '售后部', '张伟', '李娜', '孙先生', '13700000005', '', '浙A·K0305',
   'LSVAB2180E2000305', '桑塔纳', '全面无忧', '36个月以上', '7年/16万公里', '20261215', '20291215', 2400, 240,
   2160, '现金', '20261215', 'YB261202', '', '', 0, '', 2160, 35, 69, '202612', 1, 69, '202910', '',
   '李娜', '2026-12-15 16:00:00', '演示数据');

insert into T_ZMWL (FWZH, FC, WTSH, KXDW, SRJE, CPH, JBR, FKFS, RQ, SJ, KXXZ, UpdateRQ, fph)
values ('', '', '2026120001', '吴女士', 3600, '浙A·D2601', '李娜', '刷卡', '20261210', '', 'deza',
        '2026-12-10 11:05:00', '');

-- The station's accessory and care-product stock (the dealer number is the station here), with the
-- branch names.
insert into t_fwzxx (fwzh, dwmc, fc) values ('100001', '远澜示范店', '01'), ('100001', '城西展厅', '02');

insert into t_pj_kc (fwzh, fc, cldl, clh, clmc, clpy, sl, kzs, wjsl, dw, ckj, dwxsj, sycx, hwh, zjghdw, CLZBM, TH)
values
  ('100001', '01', '精品', 'JP0001', '前挡太阳膜', 'QDTYM', 8, 0, 0, '套', 1800, 1800, '远澜S5', 'J-01', '晶膜科技', 'ZB-JP01', ''),
  ('100001', '02', '精品', 'JP0001', '前挡太阳膜', 'QDTYM', 3, 0, 0, '套', 1800, 1800, '远澜S5', 'J-01', '晶膜科技', 'ZB-JP01', ''),
  ('100001', '01', '精品', 'JP00012', '后挡太阳膜', 'HDTYM', 5, 0, 0, '套', 900, 900, '远澜S5', 'J-02', '晶膜科技', 'ZB-JP02', ''),
  ('100001', '01', '养护品', 'YP0001', '发动机清洗剂', 'FDJQXJ', 24, 0, 0, '瓶', 68, 68, '通用', 'Y-01', '远澜配件', 'ZB-YP01', '');

-- The accessory stock query in the orders group of the business tree, with its actions.
insert into xtgn_jxs (gndm, gnmc, memo, sfcd, gnpy, qxdm)
select v.gndm, v.gnmc, null, v.sfcd, v.gnpy, v.qxdm
from (select 'B0911' as gndm, '精品库存查询' as gnmc, '1' as sfcd, 'JPKC' as gnpy, 'B0505' as qxdm
      union all select 'B091101', '检索', '', '', 'B050501'
      union all select 'B091102', '网点库存', '', '', 'B050502'
      union all select 'B091103', '导入', '', '', 'B050503') v
where not exists (select 1 from xtgn_jxs x where x.gndm = v.gndm);
