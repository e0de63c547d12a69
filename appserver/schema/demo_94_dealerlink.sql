-- The link with other dealer systems: two more demo dealers whose makers keep dealer systems of
-- their own, each a copy of the demo dealer 100001 with its administrator (password as his), in a
-- region of their own so that the figures of 100001's region stay as they are.
--   200001 丰田演示店 (brand 一汽丰田): the menu 销售网站 opens the demo agreement page shipped in
--          web/yqft beside the client; its contract 2612200001 uploads into it.
--   300001 斯柯达演示店 (brand 斯柯达): "取" of the prospect and traffic editors reads the iCrEAM
--          stand-in (build/dealerlink/INFO_QIRN.exe).

create temporary table demo_link_dealer as select * from jxsk where jxsh = '100001';
update demo_link_dealer set jxsh = '200001', fwzh = '200001', jxsjc = '丰田演示店', fxc = '华南大区', swdb = '广州办事处',
       jxsmc = '一汽丰田演示汽车销售服务有限公司', CP = '一汽丰田';
insert into jxsk select * from demo_link_dealer;
update demo_link_dealer set jxsh = '300001', fwzh = '300001', jxsjc = '斯柯达演示店',
       jxsmc = '斯柯达演示汽车销售服务有限公司', CP = '斯柯达';
insert into jxsk select * from demo_link_dealer;
drop table demo_link_dealer;

insert into jxssqk (jxsh, xsgsdm, fxc, swdb, sqcx, ssdzcf)
select d.jxsh, q.xsgsdm, d.fxc, d.swdb, q.sqcx, q.ssdzcf
from jxssqk q, jxsk d
where q.jxsh = '100001' and d.jxsh in ('200001', '300001');

create temporary table demo_link_operator as select * from czy_jxs where jxsh = '100001' and czydm = '000001';
update demo_link_operator set jxsh = '200001';
insert into czy_jxs select * from demo_link_operator;
update demo_link_operator set jxsh = '300001';
insert into czy_jxs select * from demo_link_operator;
drop table demo_link_operator;

insert into czygn_jxs (bmdm, czydm, gndm)
select d.jxsh, g.czydm, g.gndm
from czygn_jxs g, jxsk d
where g.bmdm = '100001' and g.czydm = '000001' and d.jxsh in ('200001', '300001');

-- The start page of the 一汽丰田 web system, relative to the client's folder.
insert into t_copy (id, cp, lb, mb_xtmc, mb_threadName, mb_className, mb_titleName, mb_titleOtherName)
values (94, '一汽丰田', '销售合同', '一汽丰田销售支援系统', 'web/yqft/index.html', '', '', '协议书登录');

-- A confirmed contract of the 一汽丰田 dealer to upload.
create temporary table demo_link_contract as select * from xsht where htbh = '2612000002';
update demo_link_contract set htbh = '2612200001', jxsh = '200001', yjjcrq = '20261230';
insert into xsht select * from demo_link_contract;
drop table demo_link_contract;
