-- The accessory centre's products, kits and sales as the sales client reads them: stand-ins for the
-- centre's own views, kept beside the after-sales system's tables and read only by the client.

create table V_ProductDocument_TryStation (
    "站别ID" varchar(20),
    "站名" varchar(50),
    "商品编号" varchar(20),
    "商品名称" varchar(40),
    "条形码" varchar(40),
    "品牌" varchar(40),
    "规格" varchar(50),
    "是否作业" varchar(10),
    "是否大件" varchar(10),
    "是否参与积分" varchar(10),
    "是否有效" varchar(10),
    "商品类型" integer,
    "商品别名" varchar(40),
    "成本价" numeric(18,2),
    "销售价" numeric(18,2),
    "销售价_含税" numeric(18,2)
);

create table V_ProductKit_TryStation (
    "站别ID" varchar(20),
    "套件名称" varchar(50)
);

create table V_BoutiqueSales (
    "ID" integer primary key autoincrement,
    "销售类型" varchar(20),
    "销售类别" varchar(20),
    "销售单号" varchar(40),
    "销售时间" varchar(19),
    "商品编号" varchar(20),
    "商品名称" varchar(40),
    "销售数量" numeric(18,2),
    "成本价" numeric(18,2),
    "销售价" numeric(18,2),
    "销售金额合计" numeric(18,2),
    "车架号" varchar(20),
    "客户名称" varchar(40),
    "结算日期" varchar(19),
    "对账单号" varchar(40),
    "是否出库" varchar(20),
    "客源" varchar(40)
);
