//! Shapes with areas, and a generic summary.
use std::collections::HashMap;
use std::fmt;

/// Anything with an area.
pub trait Area {
    fn area(&self) -> f64;
}

#[derive(Debug, Clone, PartialEq)]
pub enum Shape {
    Circle { radius: f64 },
    Rect(f64, f64),
    Point,
}

impl Area for Shape {
    fn area(&self) -> f64 {
        match self {
            Shape::Circle { radius } => std::f64::consts::PI * radius * radius,
            Shape::Rect(w, h) => w * h,
            Shape::Point => 0.0,
        }
    }
}

impl fmt::Display for Shape {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "{:?} ({:.2})", self, self.area())
    }
}

pub fn summary<'a, T: Area + 'a>(items: impl IntoIterator<Item = &'a T>) -> (usize, f64) {
    let mut count = 0usize;
    let mut total = 0.0;
    for item in items {
        count += 1;
        total += item.area();
    }
    (count, total)
}

fn main() {
    let shapes = vec![Shape::Circle { radius: 1.5 }, Shape::Rect(2.0, 3.0), Shape::Point];
    let mut by_kind: HashMap<&str, u32> = HashMap::new();
    for s in &shapes {
        *by_kind.entry(if let Shape::Point = s { "point" } else { "solid" }).or_insert(0) += 1;
    }
    let (n, area) = summary(&shapes);
    println!("{n} shapes, area {area:.3}, kinds {:?}, raw {}", by_kind, r"C:\tmp");
}
