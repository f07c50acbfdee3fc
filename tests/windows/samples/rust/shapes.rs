//! Shapes and their areas.
use std::f64::consts::PI;

/// A plane shape.
#[derive(Debug, Clone)]
pub enum Shape {
    Circle { radius: f64 },
    Square(f64),
}

impl Shape {
    pub fn area(&self) -> f64 {
        match self {
            Shape::Circle { radius } => PI * radius * radius,
            Shape::Square(side) => side * side,
        }
    }
}

fn main() {
    let shapes = vec![Shape::Circle { radius: 1.0 }, Shape::Square(2.0)];
    let total: f64 = shapes.iter().map(Shape::area).sum();
    println!("{total:.2} {}", 'x');
}
