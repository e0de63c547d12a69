-- The dealer organisation's demo rows.

-- Leaders of the demo staff for the reporting tree (员工隶属): the sales manager under the
-- general manager's seat, the sales staff under her.
update zyxx set ssld = '李娜' where fwzh = '100001' and zydm in ('800001', '800003', '800004', '800006');
update zyxx set ssld = '' where fwzh = '100001' and zydm = '800002';
update zyxx set ssld = '李娜' where fwzh = '100001' and zydm = '800005';

-- Two salary months of a salesperson (薪资).
insert into zyxzb (jxsh, fgsh, yd, zydm, zymc, jbgz, jj, fl, qt, kk, hj)
values
  ('100001', '', '202610', '800001', '张伟', 4000, 2600, 300, 0, 120, 6780),
  ('100001', '', '202611', '800001', '张伟', 4000, 3100, 300, 200, 120, 7480);

-- The 滨江 outlet waits for the business representative's review: its contact details and photos
-- may be corrected (编辑, 上传).
update jxs_fgs set shzt = '1', shjg = null where jxsh = '100001' and fgsh = '10000102';
