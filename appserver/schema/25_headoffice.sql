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

create table T_BBH (
    cp varchar(40),
    xt varchar(10),
    bbh varchar(20)
);
