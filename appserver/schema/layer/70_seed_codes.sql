-- Code lists of the base settings. Prospect classes exist once without a dealer and once for
-- the template dealer "888888" (id gives the order of pick lists); policy kinds "000000" are
-- shared by all dealers.

-- The classes as they stand now replace the shared and template ones the early steps made; the
-- dealers' own copies stay.
delete from b_khlb where jxsh is null or jxsh = '888888';

insert into b_khlb (id, lb, ms, ts, jxsh) values
  (1, 'O级', '现场成交', 0, null),
  (2, 'H级', '7天成交', 1, null),
  (3, 'A级', '15天成交', 3, null),
  (4, 'B级', '1月成交', 7, null),
  (5, 'C级', '3月成交', 15, null),
  (6, 'O级', '现场成交', 0, '888888'),
  (7, 'H级', '7天成交', 1, '888888'),
  (8, 'A级', '15天成交', 3, '888888'),
  (9, 'B级', '1月成交', 7, '888888'),
  (10, 'C级', '3月成交', 15, '888888');
