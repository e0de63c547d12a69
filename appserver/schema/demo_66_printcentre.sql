-- Demo installation, part 6c: what the contract print centre and the decoration work order show of
-- the delivered contract 2612000001 (吴女士, LYLS5CA26TK000101) beyond its decoration lines (part 6b):
-- another item, a deposit, two quality-damage records of its vehicle and the after-sales work order
-- that issued some of its decoration.

insert into shxm (jxsh, fgsh, htbh, xmdm, dph, mc, dj, sl, zkj, xsj, lb, memo)
values ('100001', '', '2612000001', 'QT01', 'LYLS5CA26TK000101', '延保两年', 1800, 1, 1800, 1800, '延保', '');

update xsht set dj = 5000 where htbh = '2612000001' and jxsh = '100001';

-- The defect notice finds a vehicle's damage by its chassis number alone: these two were recorded at
-- the distribution centre ("900001") before the vehicle reached the dealer, so the dealer's own damage
-- list does not show them.
insert into jxs_qxk (jxsh, dph, bh, jcrq, jclb, gzlbdm, gzlbmc, gzsm, zt)
values
  ('900001', 'LYLS5CA26TK000101', 1, '20261128', '发运检查', '0101', '划痕', '右后门轻微划痕，已抛光处理', '3'),
  ('900001', 'LYLS5CA26TK000101', 2, '20261128', '发运检查', '0102', '凹陷', '后保险杠轻微凹陷', '3');

-- The dealer's after-sales station fitted the windscreen film and the floor mats.
insert into t_xs (fwzh, pjshbz, fc, xshtbh, xsdh) values ('100001', '1', '', '2612000001', 'XS2612000101');
insert into t_wts_cl (wtsh, clh, sl) values ('XS2612000101', 'ZH-FILM-01', 1), ('XS2612000101', 'TY-MAT-01', 1);
