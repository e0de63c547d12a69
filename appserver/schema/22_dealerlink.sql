-- Link to other dealer systems.

create table t_copy (
    id integer not null,
    mb_threadName varchar(200),
    cp varchar(100),
    lb varchar(100),
    mb_xtmc varchar(200),
    mb_className varchar(200),
    mb_titleName varchar(200),
    mb_titleOtherName varchar(200),
    primary key (id)
);

create table t_copy_mx (
    id integer not null,
    pxh integer not null,
    y_zd varchar(200) not null,
    y_zdmc varchar(400),
    zdlb integer,
    mb_d1 integer,
    mb_d2 integer,
    mb_d3 integer,
    mb_d4 integer,
    mb_d5 integer,
    mb_d6 integer,
    mb_d7 integer,
    mb_d8 integer,
    mb_d9 integer,
    mb_d10 integer,
    mb_d11 integer,
    mb_d12 integer,
    mb_d13 integer,
    mb_d14 integer,
    mb_d15 integer,
    mb_d16 integer,
    mb_d17 integer,
    mb_d18 integer,
    mb_d19 integer,
    mb_d20 integer,
    mb_v1 varchar(100),
    mb_v2 varchar(100),
    mb_v3 varchar(100),
    mb_v4 varchar(100),
    mb_v5 varchar(100),
    mb_v6 varchar(100),
    mb_v7 varchar(100),
    mb_v8 varchar(100),
    mb_v9 varchar(100),
    mb_v10 varchar(100),
    mb_v11 integer,
    mb_v12 integer,
    mb_v13 integer,
    mb_v14 integer,
    mb_v15 integer,
    mb_v16 integer,
    mb_v17 integer,
    mb_v18 integer,
    mb_v19 integer,
    mb_v20 integer,
    primary key (id, pxh, y_zd)
);

create table T_SCJL_TAB (
    lsh integer primary key autoincrement,
    fwzh char(10),
    fc char(2),
    tbName varchar(100),
    scsj datetime,
    lb char(1),
    ver varchar(50)
);

create table t_sql (
    sql varchar(8000),
    dt datetime
);
