-- Demo rows of the outlet applications, market reports and outlet equipment.

-- Two applications for a secondary outlet: one submitted, one the business representative has
-- reviewed (it opens read-only and shows his opinion on the first review page).
insert into fgssqml (jxsh, zyh, jxsjc, xsgsdm, fxc, swdb, sqr, sqrq, fgsmc, sqsq, fgssqsq, sqcx, cls, smacls,
                     sfsmafwz, yjwdjp1, ejwdjp1, yjwdjp2, ejwdjp2, yjwdjp3, ejwdjp3, lxr, lxdh, lxsj, ztdz,
                     ztmj, sfdlzt, sffgsfwz, sfwxzz, zt, shr1, shrq1, shyj1)
select '100001', '2026110001', '远澜示范店', 'X01', '华东大区', '杭州办事处', '管理员', '20261105', '富阳展厅',
       '杭州市', '富阳区', 'S5', 42000, 3100, 1, 1, 2, 1, 3, 2, 4, '周强', '0571-63310000', '13900000011',
       '富阳区金桥北路8号', 600, 1, 1, 0, '2', '孙代表', '20261110', '商圈合理，同意上报。'
where not exists (select 1 from fgssqml where zyh = '2026110001');
insert into fgssqml (jxsh, zyh, jxsjc, xsgsdm, fxc, swdb, sqr, sqrq, fgsmc, sqsq, fgssqsq, sqcx, cls, smacls,
                     sfsmafwz, lxr, lxdh, ztdz, ztmj, sfdlzt, sffgsfwz, sfwxzz, zt)
select '100001', '2026120001', '远澜示范店', 'X01', '华东大区', '杭州办事处', '管理员', '20261212', '临安展厅',
       '杭州市', '临安区', 'E3', 18000, 900, 0, '吴敏', '0571-63720000', '临安区锦城街道12号', 350, 0, 0, 0,
       '1'
where not exists (select 1 from fgssqml where zyh = '2026120001');

-- Market analysis reports: October confirmed, November written but not confirmed yet.
insert into jxs_scfxbg (jxsh, zyh, bgyf, tbrq, czy, ddsc, ddzc, qrxs, jzds, blys, shfw, qrsc, qtxx, zt, qrr, qrrq)
select '100001', '2026100001', '202610', '20261031', '管理员', '国庆广告带来进店量上升三成。',
       '销量58台，S5占六成。', '竞品降价五千元并送保养。', '首购用户为主，年龄25至35岁。',
       '完成目标的92%，E3库存偏多。', '冲刺65台。', '双十一线上团购。', '希望增加E3的市场支持。', '1',
       '管理员', '20261101'
where not exists (select 1 from jxs_scfxbg where zyh = '2026100001');
insert into jxs_scfxbg (jxsh, zyh, bgyf, tbrq, czy, ddsc, ddzc, zt)
select '100001', '2026110001', '202611', '20261130', '管理员', '团购活动到店转化率18%。', '销量61台。', '0'
where not exists (select 1 from jxs_scfxbg where zyh = '2026110001');

-- The manufacturer's standard library of service outlet equipment (the dealer's rows are seeded from
-- it when 场地设备 first opens).
insert into zbbzk (bh, xm, bz1, bz2, bz3, bz4, bz5, memo)
select '01', '四柱举升机', 6, 4, 2, 1, 2, null where not exists (select 1 from zbbzk where bh = '01');
insert into zbbzk (bh, xm, bz1, bz2, bz3, bz4, bz5, memo)
select '02', '四轮定位仪', 2, 1, 1, 0, 1, '需年检' where not exists (select 1 from zbbzk where bh = '02');
insert into zbbzk (bh, xm, bz1, bz2, bz3, bz4, bz5, memo)
select '03', '轮胎拆装机', 3, 2, 1, 1, 1, null where not exists (select 1 from zbbzk where bh = '03');
insert into zbbzk (bh, xm, bz1, bz2, bz3, bz4, bz5, memo)
select '04', '故障诊断仪', 4, 3, 2, 1, 2, '原厂专用' where not exists (select 1 from zbbzk where bh = '04');
insert into zbbzk (bh, xm, bz1, bz2, bz3, bz4, bz5, memo)
select '05', '烤漆房', 1, 1, 0, 0, 0, null where not exists (select 1 from zbbzk where bh = '05');
