-- Demo installation: the car picture catalogue's tree of the 远澜 range: series (fid 0), models,
-- and configurations whose code is the price list's material number.

insert into car (id, fid, bh, mc, updatetime) values
  (1, 0, 'S5', '远澜S5', '2026-03-01 00:00:00'),
  (2, 0, 'E3', '远澜E3', '2026-03-01 00:00:00'),
  (11, 1, 'S5-HHX', 'S5 1.5T 自动豪华型', '2026-03-01 00:00:00'),
  (12, 1, 'S5-QJX', 'S5 1.5T 自动旗舰型', '2026-03-01 00:00:00'),
  (21, 2, 'E3-SSX', 'E3 1.5L 手动舒适型', '2026-03-01 00:00:00'),
  (22, 2, 'E3-JYX', 'E3 1.5L 自动精英型', '2026-03-01 00:00:00'),
  (111, 11, 'YLS5015TAT26HHXWHT', '珍珠白', '2026-03-01 00:00:00'),
  (112, 11, 'YLS5015TAT26HHXBLK', '曜石黑', '2026-03-01 00:00:00'),
  (121, 12, 'YLS5015TAT26QJXGRY', '星河灰', '2026-03-01 00:00:00'),
  (122, 12, 'YLS5015TAT26QJXWHT', '珍珠白', '2026-03-01 00:00:00'),
  (211, 21, 'YLE3015LMT26SSXRED', '烈焰红', '2026-03-01 00:00:00'),
  (212, 21, 'YLE3015LMT26SSXGRY', '星河灰', '2026-03-01 00:00:00'),
  (221, 22, 'YLE3015LAT26JYXWHT', '珍珠白', '2026-03-01 00:00:00'),
  (222, 22, 'YLE3015LAT26JYXBLK', '曜石黑', '2026-03-01 00:00:00');
