-- Views of the dealer database, in their current form.

-- Views that earlier steps made in a first form.
drop view if exists view_rkcltj;

-- Receiving lines with their note; zjjhlsh ties a receipt to the fund plan it was booked against.
create view view_rkcltj as
select m.jxsh, m.zyh, m.rkrq, m.rkr, m.pch, m.jhy, n.dph, n.cx, n.xh, n.wlh, n.cpms, n.clys, n.fdjh, n.bsxh,
       n.hgzh, n.jj, n.scrq, n.pzlx, m.ghdw, m.ck, m.rks, m.memo, m.ysrksj, m.ysr, m.rklx, n.kw, n.xsy,
       n.yjddsj, n.pdibz, n.yjxsh, n.ddrq, m.ydh, n.xzj, n.ns, n.kdrq, n.sfxyc, n.fph, n.fklx, n.jcr, n.jcrq,
       n.ysfs, n.sch, n.bsh, n.jkgd, n.jksjd, n.xsj, n.fgsh, n.zt, m.zjjhlsh
from jxsrkml m
inner join jxsrknr n on n.zyh = m.zyh and n.jxsh = m.jxsh;

-- Queued text messages with their dealer's account and short name; the account's password stays
-- in dxk.
drop view if exists v_dxjl;

create view v_dxjl as
select k.fwzh, d.jxsh, k.zh, k.mc, d.fgsh, d.fsxx, d.yhmc, d.lxdh, d.czy, d.yjfssj, d.fssj, d.zt, d.bh,
       j.jxsjc, d.lx
from dxjl d
inner join dxk k on k.fwzh = d.jxsh
inner join jxsk j on j.jxsh = d.jxsh
where d.zt = '0';

-- Views the client reads whose text is the installation's own.

-- The dealer's shop subsidy per authorised sales company.
create view view_ssdzc as
select jxsh, ssdzcf from jxssqk;

-- The dealer's authorised sales companies.
create view view_xsgs as
select q.jxsh, q.xsgsdm, g.xsgsmc, q.fxc, q.swdb, q.sqcx
from jxssqk q
left join xsgsk g on g.xsgsdm = q.xsgsdm;

-- Orderable configurations of the price list.
create view view_cxkc as
select jxsh, fgsh, cx, cxms, fl, wlh, cpms, xh, pzlx, ys, ns, cxzt, xzje, dj, xsj, flf, khzcf, ggf, cxf,
       ssdzcfbz, sqcx, zt
from pzjg
where zt = '1';

-- Order-plan lines with their plan.
create view view_jhtj as
select m.jxsh, m.jhlx as dhlx, n.wlh, n.cpms, n.cx, n.jhs, n.qrs, n.dj
from dhjhnr n
inner join dhjhml m on m.zyh = n.zyh;

-- Monthly plan quota: confirmed quantities, quantities in weekly plans and what remains.
create view view_jhtq as
select m.jxsh, m.xsgsdm, m.jhyd, m.zyh, n.cx, n.wlh, n.cpms, n.xh, n.pzlx, n.ys, n.ns, n.xzj, n.memo, n.qrs,
       n.tjs, coalesce(n.qrs, 0) - coalesce(n.tjs, 0) as sys, n.dj, n.khzcf, n.ggf, n.ssdzcf, n.cxf
from dhjhnr n
inner join dhjhml m on m.zyh = n.zyh;

-- Production state of an order.
create view view_scddzt as
select sczyh, ms from scddml;

create view view_ddtj_jxs as
select m.jxsh, m.dhsj, m.dhlx, n.cx, n.dhs, n.ghs
from ddml m
inner join ddnr n on n.xszyh = m.xszyh;

create view view_ddtj_01 as
select m.jxsh, m.dhsj, n.ns, n.cpms, n.xh, n.pzlx, n.ys, n.xzj, p.ABS, n.dhs, n.sls, n.ghs, n.fhs
from ddml m
inner join ddnr n on n.xszyh = m.xszyh
left join pzjg p on p.wlh = n.wlh;

-- Vehicles of a waybill; a vehicle received into stock counts as accepted.
create view view_ysclxx as
select c.ydh, c.dph, case when coalesce(c.rkrq, '') = '' then '0' else '1' end as zt, c.rkr as ysr,
       c.rksj as yssj, c.wlh, c.cx, c.xh, c.ys, c.pzlx, c.ns, c.xzj, c.fdjh, c.bsxh, c.hgzh, c.bcsh, c.pch,
       y.wlsh, y.wlsjc, y.ysjjsj, y.jxsh, c.ABS, y.bs, y.cls
from clmxzk c
inner join ysxxml y on y.ydh = c.ydh and y.jxsh = c.jxsh;

-- The order behind a sales job number, and the stock row when there is no order.
create view v_ddml as
select m.xszyh, m.jxsh, k.jxsjc, m.szck, m.xsgsdm
from ddml m
left join jxsk k on k.jxsh = m.jxsh;

create view v_jxskctc as
select c.xszyh, c.jxsh, k.jxsjc, c.ck as szck, k.xsgsdm
from jxs_clkc c
left join jxsk k on k.jxsh = c.jxsh;

-- Warehouse and sales company of a vehicle known to the vehicle master data.
create view view_tccl as
select dph, szck, xsgsdm from clmxzk;

-- The dealers' stock with their short name, region and brand.
create view V_JXSKC as
select c.*, k.jxsjc, k.fxc, k.cp
from jxs_clkc c
inner join jxsk k on k.jxsh = c.jxsh;

create view view_klb as
select * from klb;

-- Item and media lines of one promotion plan in one list.
create view view_ewcxnr as
select zyh, bh, '项目' as lb, xmmc as mc, ms, ksrq, jsrq, gg, ggs, fylx, gglx, zxsj, klj, zk, fy,
       cast(null as varchar(50)) as xczt, cast(null as varchar(100)) as xh, cast(null as varchar(200)) as bmsd,
       cast(null as varchar(20)) as sc, cast(null as float) as sj, hxfy, tgbxj, bscxj, dqxj, memo
from jxs_ewcxxmnr
union all
select zyh, bh, '媒体', mtmc, cast(null as varchar(50)), ksrq, jsrq, gg, cast(null as varchar(50)), fylx, gglx,
       zxsj, klj, zk, cast(null as float), xczt, xh, bmsd, sc, sj, hxfy, tgbxj, bscxj, dqxj, memo
from jxs_ewcxmtnr;

-- Item and media lines of one roadshow plan in one list.
create view view_xzcxnr as
select zyh, bh, '项目' as lb, xmmc as mc, ms, ksrq, jsrq, gg, ggs, fylx, gglx, zxsj, klj, zk, fy,
       cast(null as varchar(50)) as xczt, cast(null as varchar(100)) as xh, cast(null as varchar(200)) as bmsd,
       cast(null as varchar(20)) as sc, cast(null as float) as sj, hxfy, tgbxj, bscxj, dqxj, memo
from jxs_xzcxxmnr
union all
select zyh, bh, '媒体', mtmc, cast(null as varchar(50)), ksrq, jsrq, gg, cast(null as varchar(50)), fylx, gglx,
       zxsj, klj, zk, cast(null as float), xczt, xh, bmsd, sc, sj, hxfy, tgbxj, bscxj, dqxj, memo
from jxs_xzcxmtnr;

-- The vehicle master data a return request takes its warehouse and sales company from.
drop view if exists view_tccl;

create view view_tccl as
select jxsh, dph, szck, xsgsdm from clmxzk;
