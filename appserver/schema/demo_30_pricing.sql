-- Demo installation, part 3: the price list of dealer "100001" (brand 远澜, series S5 and E3) and its
-- sales strategies. The colour code stands at characters 16 to 18 of each material number. Rows hold
-- for the dealer itself and its outlets of the kind "分店" (empty fgsh).

insert into pzjg (wlh, pp, cx, xh, ys, ns, pzlx, cpms, fl, dj, xsj, zdxsj, xsjlj, wddbj, cbj, ssrq, zt, yswd,
                  jxsh, fgsh, pl, dw, cxms, memo)
values
  ('YLS5015TAT26HHXWHT', '远澜', '远澜S5', 'S5 1.5T 自动豪华型', '珍珠白', '黑色', '豪华型',
   '远澜S5 1.5T 自动豪华型 珍珠白', '国产', 125000, 139800, 132800, 134800, 131800, 126000, '20260301',
   '1', '0', '100001', '', '1.5T', '自动', '紧凑型SUV', '演示数据'),
  ('YLS5015TAT26HHXBLK', '远澜', '远澜S5', 'S5 1.5T 自动豪华型', '曜石黑', '黑色', '豪华型',
   '远澜S5 1.5T 自动豪华型 曜石黑', '国产', 125000, 139800, 132800, 134800, 131800, 126000, '20260301',
   '1', '0', '100001', '', '1.5T', '自动', '紧凑型SUV', '演示数据'),
  ('YLS5015TAT26QJXGRY', '远澜', '远澜S5', 'S5 1.5T 自动旗舰型', '星河灰', '棕色', '旗舰型',
   '远澜S5 1.5T 自动旗舰型 星河灰', '国产', 143000, 159800, 151800, 153800, 150800, 144000, '20260301',
   '1', '0', '100001', '', '1.5T', '自动', '紧凑型SUV', '演示数据'),
  ('YLS5015TAT26QJXWHT', '远澜', '远澜S5', 'S5 1.5T 自动旗舰型', '珍珠白', '棕色', '旗舰型',
   '远澜S5 1.5T 自动旗舰型 珍珠白', '国产', 143000, 159800, 151800, 153800, 150800, 144000, '20260301',
   '1', '0', '100001', '', '1.5T', '自动', '紧凑型SUV', '演示数据'),
  ('YLE3015LMT26SSXRED', '远澜', '远澜E3', 'E3 1.5L 手动舒适型', '烈焰红', '米色', '舒适型',
   '远澜E3 1.5L 手动舒适型 烈焰红', '国产', 70500, 79800, 75800, 76800, 74800, 71000, '20250901',
   '1', '0', '100001', '', '1.5L', '手动', '紧凑型轿车', '演示数据'),
  ('YLE3015LMT26SSXGRY', '远澜', '远澜E3', 'E3 1.5L 手动舒适型', '星河灰', '米色', '舒适型',
   '远澜E3 1.5L 手动舒适型 星河灰', '国产', 70500, 79800, 75800, 76800, 74800, 71000, '20250901',
   '1', '0', '100001', '', '1.5L', '手动', '紧凑型轿车', '演示数据'),
  ('YLE3015LAT26JYXWHT', '远澜', '远澜E3', 'E3 1.5L 自动精英型', '珍珠白', '黑色', '精英型',
   '远澜E3 1.5L 自动精英型 珍珠白', '国产', 82500, 92800, 88800, 89800, 87800, 83000, '20250901',
   '1', '0', '100001', '', '1.5L', '自动', '紧凑型轿车', '演示数据'),
  ('YLE3015LAT26JYXBLK', '远澜', '远澜E3', 'E3 1.5L 自动精英型', '曜石黑', '黑色', '精英型',
   '远澜E3 1.5L 自动精英型 曜石黑', '国产', 82500, 92800, 88800, 89800, 87800, 83000, '20250901',
   '1', '0', '100001', '', '1.5L', '自动', '紧凑型轿车', '演示数据');

-- A discontinued configuration, to show the "停用" state.
insert into pzjg (wlh, pp, cx, xh, ys, ns, pzlx, cpms, fl, dj, xsj, zdxsj, xsjlj, wddbj, cbj, ssrq, tcrq, zt,
                  yswd, jxsh, fgsh, pl, dw, cxms, memo)
values ('YLE3015LMT25SSXBLU', '远澜', '远澜E3', 'E3 1.5L 手动舒适型(2025款)', '天际蓝', '米色', '舒适型',
        '远澜E3 1.5L 手动舒适型(2025款) 天际蓝', '国产', 69500, 78800, 74800, 75800, 73800, 70000,
        '20240901', '20260831', '0', '0', '100001', '', '1.5L', '手动', '紧凑型轿车', '演示数据');

-- Sales strategies (xscl): two special policies of the month, paid by hand (the strategy lines of
-- contracts and stock leave the special category to hand entry), which the rebate editor offers as its
-- rebate types; the dealer's special kinds beside the shared ones (b_swzc).
insert into b_swzc (jxsh, dm, cllb, clmc)
select '100001', v.dm, '特殊', v.clmc
from (select '0301' as dm, '年终冲量奖励' as clmc union all select '0302', '区域市场支持') v
where not exists (select 1 from b_swzc z where z.jxsh = '100001' and z.dm = v.dm);

insert into xscl (jxsh, zcbh, zcmc, cx, xh, ys, xsj, ksrq, jsrq, zt, lb, cllb, clmc, zc1, zc2, zc3, zc4, rq, czymc,
                  memo, sfjb, bm, rqlx)
values
  ('100001', 'TS202612', '十二月年终冲量', '远澜S5', '', '', null, '20261201', '20261231', '1', '金额', '特殊',
   '年终冲量奖励', 2000, 0, 300, 0, '20261201', '管理员', '演示数据', '否', '销售', 'AAK'),
  ('100001', 'TS202612', '十二月区域支持', '', '', '', null, '20261201', '20261231', '1', '金额', '特殊',
   '区域市场支持', 1000, 0, 0, 0, '20261201', '管理员', '演示数据', '是', '销售', 'AAK');
