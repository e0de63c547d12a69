-- Demo installation, part 4b: vehicle records of dealer "100001" from earlier years that no longer
-- stand in its stock: delivered, sold, scrapped, faulty and reserved at the maker, so that the
-- vehicle query shows every state.
insert into clmxzk (jxsh, dph, zt, jxsysrq, jxsjc, wlh, cx, xh, ys, pzlx, ns, scrq, fdjh, hgzh, pch, kw,
                    xszyh, zzxsrq, ydh, xsj, jj, pp, fgsh, sfxyc, yjxsh, memo)
values
  ('100001', 'LYLS5CA25TK000051', '8', '20250310', '远澜示范店', 'YLS5015TAT25HHXWHT', '远澜S5',
   'S5 1.5T 自动豪华型', '珍珠白', '豪华型', '黑色', '20250215', 'E15T25000051', 'WCA25K000051', 'P2503001',
   'A-01', '2025030001', '20250418', 'YD25030801', 135800, 121000, '远澜', '', '否', '买断', '演示数据'),
  ('100001', 'LYLE3CA25TK000052', '5', '20250310', '远澜示范店', 'YLE3015LMT25SSXRED', '远澜E3',
   'E3 1.5L 手动舒适型', '烈焰红', '舒适型', '米色', '20250218', 'E15L25000052', 'WCA25K000052', 'P2503001',
   'B-01', '2025030001', '20250512', 'YD25030801', 77800, 68500, '远澜', '', '否', '买断', '演示数据'),
  ('100001', 'LYLE3CA25TK000053', '9', '20250622', '远澜示范店', 'YLE3015LAT25JYXBLK', '远澜E3',
   'E3 1.5L 自动精英型', '曜石黑', '精英型', '黑色', '20250601', 'E15L25000053', 'WCA25K000053', 'P2506001',
   'B-02', '2025060001', '20250905', 'YD25062001', 90800, 80500, '远澜', '', '否', '买断', '演示数据'),
  ('100001', 'LYLS5CA25TK000054', '3', '20250622', '远澜示范店', 'YLS5015TAT25QJXGRY', '远澜S5',
   'S5 1.5T 自动旗舰型', '星河灰', '旗舰型', '棕色', '20250605', 'E15T25000054', 'WCA25K000054', 'P2506001',
   'A-02', '2025060001', '', 'YD25062001', 157800, 141000, '远澜', '', '否', '买断', '演示数据'),
  ('100001', 'LYLS5CA26TK000055', '2', '20261021', '远澜示范店', 'YLS5015TAT26HHXBLK', '远澜S5',
   'S5 1.5T 自动豪华型', '曜石黑', '豪华型', '黑色', '20261001', 'E15T26000055', 'WCA26K000055', 'P2610001',
   'A-05', '2026100001', '', 'YD26101801', 139800, 125000, '远澜', '10000101', '否', '大客户', '演示数据');

-- Purchase prices corrected on received vehicles.
insert into cljjtz (jxsh, dph, bh, jj, tzjj, rq, tzrq, czymc, rkrq, memo)
values
  ('100001', 'LYLS5CA26TK000103', 1, 145000, 143000, '20261208', '20261208', '管理员', '20261206', '厂家价格调整');

-- Rebates: the dealer's rebate types and rebates booked on received vehicles, one approved.
insert into b_fllx (jxsh, dm, mc)
values ('100001', '01', '厂家政策返利'), ('100001', '02', '季度销量返利'), ('100001', '03', '库存补贴');

insert into jxsfl (jxsh, dph, fllx, zt, tcbz, je, flrq, czy, rq, memo, shr, shsj)
values
  ('100001', 'LYLS5CA25TK000051', '厂家政策返利', '2', '0', 2800, '20250420', '管理员', '20250420',
   '演示数据', '管理员', '20250422101500'),
  ('100001', 'LYLS5CA26TK000101', '季度销量返利', '1', '0', 1200, '20261212', '管理员', '20261212',
   '演示数据', null, null),
  ('100001', 'LYLE3CA26TK000201', '库存补贴', '1', '0', 500, '20261215', '管理员', '20261215', '演示数据',
   null, null);

-- Quality checks: the check items with the checks they belong to, their fault categories (a
-- category's code begins with its item's), the inspectors, and damage records in every state.
insert into jcxm (jcxmdm, jcxmmc, pdirkbz, pdircbz, pdibz1, pdibz3, pdibz6, pdibz12, pdickbz)
values ('01', '车身漆面', '1', '1', '1', '1', '1', '1', '1'),
       ('02', '轮胎轮毂', '1', '1', '0', '1', '0', '1', '1'),
       ('03', '蓄电池', '0', '1', '1', '1', '1', '1', '0'),
       ('04', '随车附件', '1', '0', '0', '0', '0', '0', '1');

insert into gzlb (gzlbdm, gzlbmc)
values ('0101', '划痕'), ('0102', '凹陷'), ('0201', '轮胎气压不足'), ('0202', '轮毂划伤'),
       ('0301', '电量不足'), ('0401', '附件缺失');

insert into jcr (jcrdm, jcrmc) values ('JC01', '王强'), ('JC02', '赵敏');

insert into jxs_qxk (jxsh, dph, bh, kw, jcrq, jclb, jcrdm, jcrmc, jcxmdm, jcxmmc, gzlbdm, gzlbmc, gzcd, zrdw, gzsm,
                     clbmdm, clbmmc, clrdm, clrmc, clrq, clqk, gsf, clf, glf, je, shrdm, shrmc, shrq, zt, cx, xh,
                     ys, fdjh)
values
  ('100001', 'LYLS5CA26TK000103', 1, 'A-03', '20261206', '入库检查', 'JC01', '王强', '01', '车身漆面', '0101',
   '划痕', '一般', '物流', '左后门划痕约5厘米', null, null, null, null, null, null, null, null, null, null,
   null, null, null, '1', '远澜S5', 'S5 1.5T 自动旗舰型', '星河灰', 'E15T26000103'),
  ('100001', 'LYLS5CA26TK000103', 2, 'A-03', '20261206', '入库检查', 'JC01', '王强', '04', '随车附件', '0401',
   '附件缺失', '轻微', '仓库', '缺少三角警示牌', '100001', '远澜示范店', '0001', '管理员', '20261208',
   '已补齐警示牌', 0, 60, 0, 60, null, null, null, '2', '远澜S5', 'S5 1.5T 自动旗舰型', '星河灰',
   'E15T26000103'),
  ('100001', 'LYLE3CA26TK000201', 1, 'B-01', '20261201', '入库检查', 'JC02', '赵敏', '02', '轮胎轮毂', '0201',
   '轮胎气压不足', '轻微', '物流', '右前轮气压偏低', '100001', '远澜示范店', '0001', '管理员', '20261202',
   '已充气', 20, 0, 0, 20, '0001', '管理员', '20261203', '3', '远澜E3', 'E3 1.5L 手动舒适型', '烈焰红',
   'E15L26000201');

-- The dealer's PDI check items.
insert into jxs_pdijcxm (jxsh, jcxmdm, jcxmmc, pdirkbz, pdircbz, pdibz1, pdibz3, pdibz6, pdibz12, pdickbz)
values ('100001', '01', '蓄电池电压', '1', '1', '1', '1', '1', '1', '1'),
       ('100001', '02', '轮胎气压', '1', '1', '1', '1', '1', '1', '1'),
       ('100001', '03', '漆面与防锈', '0', '1', '0', '1', '1', '1', '1');

-- The demo shows the PDI inspection and its check items in the business tree.
update xtgn_jxs set sfcd = '1' where gndm in ('B0410', 'B0411');

-- In-stock maintenance: the dealer's items with their intervals; the plan rows follow when the list
-- is searched.
insert into whxm (jxsh, xmbh, whxm, jgsj, memo)
values ('100001', '01', '电瓶充电', 7, '演示数据'), ('100001', '02', '轮胎气压检查', 15, '演示数据'),
       ('100001', '03', '车辆清洗', 30, '演示数据');
