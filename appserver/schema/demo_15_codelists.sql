-- Demo installation, part 1b: the code lists of the base settings that the prospect, contract,
-- strategy, receipt and receiving forms offer, so that every list a form asks for holds rows (the
-- dealer's own rows for the lists kept per dealer). Rows already there are kept.

-- The prospect editor's personal details (从事行业 is required there).
insert into b_zy (dm, zy, mc)
select v.dm, v.zy, v.zy
from (select '01' as dm, '企业管理' as zy union all select '02', '公务员' union all select '03', '教师'
      union all select '04', '医生' union all select '05', '私营业主' union all select '06', 'IT/互联网'
      union all select '07', '金融' union all select '08', '自由职业' union all select '09', '其他') v
where not exists (select 1 from b_zy z where z.zy = v.zy);

insert into b_cz (cz, mc)
select v.cz, v.cz
from (select '正装' as cz union all select '商务休闲' union all select '休闲' union all select '运动') v
where not exists (select 1 from b_cz z where z.cz = v.cz);

insert into b_jtfs (jtfs, mc)
select v.jtfs, v.jtfs
from (select '自驾' as jtfs union all select '打车' union all select '公交地铁' union all select '步行') v
where not exists (select 1 from b_jtfs z where z.jtfs = v.jtfs);

insert into b_ytjz (ytjz, mc)
select v.ytjz, v.ytjz
from (select '稳重' as ytjz union all select '热情' union all select '谨慎' union all select '随和') v
where not exists (select 1 from b_ytjz z where z.ytjz = v.ytjz);

insert into b_jtlx (jtlx, mc)
select v.jtlx, v.jtlx
from (select '单身' as jtlx union all select '二人世界' union all select '三口之家' union all select '三代同堂') v
where not exists (select 1 from b_jtlx z where z.jtlx = v.jtlx);

insert into b_xg (xg, mc)
select v.xg, v.xg
from (select '外向' as xg union all select '内向' union all select '果断' union all select '犹豫') v
where not exists (select 1 from b_xg z where z.xg = v.xg);

insert into b_gzd (ms)
select v.ms
from (select '价格' as ms union all select '外观' union all select '动力' union all select '油耗'
      union all select '空间' union all select '安全' union all select '品牌' union all select '售后服务') v
where not exists (select 1 from b_gzd z where z.ms = v.ms);

insert into b_ycx (ycx)
select v.ycx
from (select '无' as ycx union all select '国产轿车' union all select '合资轿车' union all select 'SUV') v
where not exists (select 1 from b_ycx z where z.ycx = v.ycx);

insert into b_jzpp (jxsh, pp, zt)
select '100001', v.pp, '1'
from (select '大众' as pp union all select '丰田' union all select '本田' union all select '吉利') v
where not exists (select 1 from b_jzpp z where z.jxsh = '100001' and z.pp = v.pp);

-- Money: banks, kinds of money (0 income, 1 expense), guarantee companies, warranty kinds.
insert into b_yh (yh)
select v.yh
from (select '中国工商银行' as yh union all select '中国建设银行' union all select '中国银行'
      union all select '招商银行') v
where not exists (select 1 from b_yh z where z.yh = v.yh);

insert into b_fklb (dm, lx, lbmc)
select v.dm, v.lx, v.lbmc
from (select '01' as dm, '0' as lx, '定金' as lbmc union all select '02', '0', '车款'
      union all select '03', '0', '代收费用' union all select '04', '1', '退款') v
where not exists (select 1 from b_fklb z where z.lbmc = v.lbmc);

insert into b_dbgs (dm, mc, flbl, flf, cp, jxsh)
select '01', '远澜示范融资担保', 1.5, 0, '远澜', '100001'
where not exists (select 1 from b_dbgs where jxsh = '100001' and dm = '01');

insert into b_clyb (jxsh, dm, mc)
select '100001', v.dm, v.mc
from (select '01' as dm, '延保一年' as mc union all select '02', '延保两年') v
where not exists (select 1 from b_clyb z where z.jxsh = '100001' and z.dm = v.dm);

-- The dealer's sales strategy kinds, as the shared ones stand.
insert into b_swzc (jxsh, dm, cllb, clmc)
select '100001', s.dm, s.cllb, s.clmc
from b_swzc s
where s.jxsh = '000000' and not exists (select 1 from b_swzc z where z.jxsh = '100001' and z.dm = s.dm);

-- Receiving: suppliers, and the colours of the material numbers (code at characters 16 to 18).
insert into b_ghdw (mc)
select '远澜汽车销售有限公司' where not exists (select 1 from b_ghdw where mc = '远澜汽车销售有限公司');

insert into b_ys (dm, ys, memo, clys)
select v.dm, v.ys, '远澜', v.ys
from (select 'WHT' as dm, '珍珠白' as ys union all select 'BLK', '曜石黑' union all select 'GRY', '星河灰'
      union all select 'RED', '烈焰红' union all select 'BLU', '天际蓝') v
where not exists (select 1 from b_ys z where z.dm = v.dm);

-- Brands and their series (品牌车系), which the used-car vehicle and stock forms offer.
insert into ppcx (cx, pp, mc, dm, px)
select v.cx, v.pp, v.cx, v.dm, '1'
from (select '远澜S5' as cx, '远澜' as pp, '001' as dm union all select '远澜E3', '远澜', '002'
      union all select '远澜S7', '远澜', '003' union all select '朗逸', '大众', '004'
      union all select '帕萨特', '大众', '005' union all select '卡罗拉', '丰田', '006'
      union all select '凯美瑞', '丰田', '007' union all select '雅阁', '本田', '008'
      union all select '思域', '本田', '009') v
where not exists (select 1 from ppcx z where z.cx = v.cx);
