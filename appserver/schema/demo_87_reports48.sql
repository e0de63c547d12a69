-- Demo installation, part 8d: the sales department's figures of dealer "100001": the monthly
-- stock-sales summary jxsjxc of November and December 2026 (domestic series and one imported
-- model), which the monthly report lists and prints; the sales records of the sales query; the
-- plan report's row in the business tree. The sample custom report is resources/excel/自定义报表样例.xls.

insert into jxsjxc (jxsh, yd, xsgsdm, fxc, swdb, jxsjc, fl, cx, xh, ys, byjh, syjh, jhhb, byxs, syxs, xshb, ztcl,
                    kc, kc90, kc90180, kc180, sykc, kchb, qckc, qckcje, bnjh, byjhje, bnjhje, bnxs, byxsje,
                    bnxsje, kcje, xstj1, xstjje1, xstj2, xstj3, xstj4, xstj5, xstj6, xstj7, xstj8, clyt1,
                    clyt2, clyt3, xslx1, xslx2, xslx3, xslx4, xslx5)
values
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '国产', '远澜S5', 'S5 1.5T 自动豪华型',
   '珍珠白', 6, 5, 20, 4, 5, -20, 2, 7, 6, 1, 0, 5, 40, 5, 630000, 58, 756000, 7308000, 49, 559200, 6850200,
   882000, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 3, 1, 3, 0, 1, 0, 0),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '国产', '远澜S5', 'S5 1.5T 自动旗舰型',
   '星河灰', 3, 4, -25, 3, 2, 50, 1, 4, 4, 0, 0, 4, 0, 4, 572000, 37, 429000, 5291000, 35, 479400, 5593000,
   572000, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2, 1, 2, 1, 0, 0, 0),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '国产', '远澜E3', 'E3 1.5L 自动精英型',
   '天际蓝', 5, 6, -16.67, 6, 4, 50, 0, 3, 2, 1, 0, 4, -25, 4, 318000, 61, 397500, 4849500, 63, 527400, 5537700,
   238500, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 4, 1, 4, 0, 1, 1, 0),
  ('100001', '202612', 'X01', '华东大区', '杭州办事处', '远澜示范店', '进口', '远澜X9', 'X9 2.0T 四驱旗舰型',
   '曜石黑', 1, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1, 368000, 6, 368000, 2208000, 5, 398000, 1990000, 368000,
   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0),
  ('100001', '202611', 'X01', '华东大区', '杭州办事处', '远澜示范店', '国产', '远澜S5', 'S5 1.5T 自动豪华型',
   '珍珠白', 5, 6, -16.67, 5, 4, 25, 1, 5, 5, 0, 0, 5, 0, 5, 630000, 52, 630000, 6552000, 45, 699000, 6291000,
   630000, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 3, 1, 4, 0, 1, 0, 0),
  ('100001', '202611', 'X01', '华东大区', '杭州办事处', '远澜示范店', '国产', '远澜E3', 'E3 1.5L 自动精英型',
   '天际蓝', 6, 5, 20, 4, 6, -33.33, 1, 4, 3, 1, 0, 2, 100, 2, 159000, 56, 477000, 4452000, 57, 351600, 5010300,
   318000, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 1, 3, 0, 1, 0, 0);

-- The sales records written at handover, for the sales query: October to December 2026.
insert into jxs_xsjl (jxsh, xsdh, xsrq, xsjg, qtfy, tcrq, xsy, cx, wlh, dph, xh, ys, czy, zt, yhmc)
values
  ('100001', '2610000011', '20261008', 139800, 4200, '20261010', '张伟', '远澜S5', 'YLS5015TAT26HHXWHT',
   'LYLS5CA26TK000011', 'S5 1.5T 自动豪华型', '珍珠白', '管理员', '1', '陈明'),
  ('100001', '2610000012', '20261021', 159800, 5600, '20261023', '李娜', '远澜S5', 'YLS5015TAT26QJXGRY',
   'LYLS5CA26TK000012', 'S5 1.5T 自动旗舰型', '星河灰', '管理员', '1', '周丽'),
  ('100001', '2611000013', '20261105', 87800, 2100, '20261106', '张伟', '远澜E3', 'YLE3015CVT26JYXBLU',
   'LYLE3CA26TK000013', 'E3 1.5L 自动精英型', '天际蓝', '管理员', '1', '吴强'),
  ('100001', '2611000014', '20261118', 139800, 3900, '20261120', '张伟', '远澜S5', 'YLS5015TAT26HHXBLK',
   'LYLS5CA26TK000014', 'S5 1.5T 自动豪华型', '曜石黑', '管理员', '1', '郑华'),
  ('100001', '2612000015', '20261203', 159800, 6100, '20261205', '李娜', '远澜S5', 'YLS5015TAT26QJXWHT',
   'LYLS5CA26TK000015', 'S5 1.5T 自动旗舰型', '珍珠白', '管理员', '1', '王芳'),
  ('100001', '2612000016', '20261211', 87800, 1800, '20261212', '张伟', '远澜E3', 'YLE3015CVT26JYXBLU',
   'LYLE3CA26TK000016', 'E3 1.5L 自动精英型', '天际蓝', '管理员', '1', '孙悦');

-- The day snapshots of November 2026 (the vehicles in stock now, each day of the month, received on
-- 1 September), which the daily stock-sales report reads for a range that ended before today.
with recursive days (n) as (select 1 union all select n + 1 from days where n < 30)
insert into jxs_clkc_day (jxsh, fgsh, rq, dph, cx, xh, ys, zt, sl, jj, rkrq, ddrq, htzt)
select c.jxsh, coalesce(c.fgsh, ''), case when d.n < 10 then '2026110' || d.n else '202611' || d.n end, c.dph,
       coalesce(c.cx, ''), coalesce(c.xh, ''), coalesce(c.ys, ''), coalesce(c.zt, '0'), 1, coalesce(c.jj, 0),
       '20260901', '', '0'
from jxs_clkc c cross join days d
where c.jxsh = '100001';
