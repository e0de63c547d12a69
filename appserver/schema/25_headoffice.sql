-- Head office, version and accessory-order servers (tables the sales client reads and writes).

create table BZK_JP (
    clh char(20),
    clmc varchar(40),
    dw varchar(4),
    cldj numeric(18,2),
    mcyl numeric(18,2),
    bzl numeric(18,2),
    zt char(1),
    bjzzcdm char(20)
);

create table escsfk (
    zyh char(10) not null,
    jxsh char(10) not null,
    je float,
    zcje float,
    htbh char(10) default '',
    xzbz varchar(5),
    fksj char(14) not null,
    fklb char(20) not null,
    zy varchar(50) default '',
    fkfs varchar(20),
    yh varchar(100),
    skr varchar(100) not null,
    fkr varchar(100),
    czy char(10),
    memo varchar(100) default '',
    bz char(1) default '0' not null,
    fgsh char(10),
    pzh varchar(40),
    zt char(1) default '1',
    jzr varchar(20),
    jzsj varchar(14),
    primary key (zyh, jxsh)
);

create table T_BBH (
    cp varchar(40),
    xt varchar(10),
    bbh varchar(20)
);
