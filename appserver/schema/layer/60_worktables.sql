-- Work tables of the stock and delivery pivots as a new database has them (the pivots drop and
-- make them anew on every call).

create table jxs_clkc_fgs (
    供货单位 varchar(100),
    车系 varchar(100),
    型号 varchar(100),
    配置类型 varchar(100),
    颜色 varchar(100),
    小计 integer,
    合计 integer,
    型号合计 integer,
    车系合计 integer,
    供货单位合计 integer
);

create table khda_fgs (
    供货单位 varchar(100),
    车系 varchar(100),
    型号 varchar(100),
    颜色 varchar(100),
    小计 integer,
    型号合计 integer,
    车系合计 integer,
    供货单位合计 integer
);

create table khda_fgs_xsy (
    供货单位 varchar(100),
    车系 varchar(100),
    型号 varchar(100),
    颜色 varchar(100),
    小计 integer,
    型号合计 integer,
    车系合计 integer,
    供货单位合计 integer
);
